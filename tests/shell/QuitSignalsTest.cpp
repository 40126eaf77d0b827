// Quit signals caught from the first moment: one raised before the application or the event
// loop exists waits and is delivered once the loop runs; the handlers go away with the object.
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "quit-signals-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Each test runs in a process of its own (CTest runs them one by one), so the process-wide
// handlers start fresh in every test.
TEST(QuitSignalsTest, ASignalBeforeTheApplicationExistsIsDeliveredOnceTheLoopRuns)
{
    ASSERT_TRUE(QuitSignals::catchEarly());
    ASSERT_EQ(std::raise(SIGTERM), 0); // would end the process by the default action otherwise

    application();
    QuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.isInstalled());
    QList<int> received;
    QObject::connect(&quitSignals, &QuitSignals::received, [&received](int number) { received << number; });
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 30000));
    EXPECT_EQ(received, QList<int>{SIGTERM});
}

TEST(QuitSignalsTest, OnlyOneObjectTakesTheSignalsAndTheDefaultsComeBackAfterIt)
{
    application();
    struct sigaction before {};
    sigaction(SIGHUP, nullptr, &before);
    {
        QuitSignals first;
        QuitSignals second;
        EXPECT_TRUE(first.isInstalled());
        EXPECT_FALSE(second.isInstalled());
        QList<int> received;
        QObject::connect(&first, &QuitSignals::received, [&received](int number) { received << number; });
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 30000));
        EXPECT_EQ(received, QList<int>{SIGHUP});
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
