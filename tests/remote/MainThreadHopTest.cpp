// The server thread's hop to the main thread: the work runs there and its result comes back;
// once closed, a waiting call returns at once and the work never runs.
#include "MainThreadHop.h"

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

TEST(MainThreadHopTest, RunsTheWorkOnTheMainThread)
{
    testApplication();
    QObject context;
    MainThreadHop hop(&context);
    QThread *workThread = nullptr;
    auto result = std::async(std::launch::async, [&] {
        return hop.run<int>([&] {
            workThread = QThread::currentThread();
            return 42;
        });
    });
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(result.get(), 42);
    EXPECT_EQ(workThread, context.thread());
    EXPECT_EQ(hop.run<int>([] { return 7; }), 7); // directly on the main thread
}

TEST(MainThreadHopTest, ClosingReleasesAWaitingCallAndTheWorkNeverRuns)
{
    testApplication();
    QObject context;
    MainThreadHop hop(&context);
    std::atomic<bool> calling = false;
    bool ran = false;
    auto result = std::async(std::launch::async, [&] {
        calling = true;
        return hop.run<int>([&] {
            ran = true;
            return 1;
        });
    });
    while (!calling)
        QThread::yieldCurrentThread();
    // The main thread does not serve the hop; closing alone must free the caller.
    hop.close();
    EXPECT_EQ(result.get(), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(std::async(std::launch::async, [&] { return hop.run<int>([] { return 2; }); }).get(), std::nullopt);
}

} // namespace
