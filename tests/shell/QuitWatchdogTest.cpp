// The bound on quitting: a teardown that hangs ends with the quit's exit status once it has
// stalled for the limit, saying the line it was given; one that is only slow (its threads busy,
// or waiting for the processor on a loaded machine) runs to its own end without a word, up to the
// hard limit.
#include "QuitWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

namespace {

const char *const overdue = "Vantelo: quitting took too long; ending now\n";

// Keeps a processor busy for `time`, as a teardown that works does.
void work(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    std::atomic<unsigned> spins{0};
    while (std::chrono::steady_clock::now() < until)
        spins.fetch_add(1, std::memory_order_relaxed);
}

// The teardown's own end, told apart from the watchdog's exit status 0.
[[noreturn]] void finishTeardown()
{
    std::fflush(nullptr);
    std::_Exit(3);
}

} // namespace

TEST(QuitWatchdogDeathTest, AHangingTeardownEndsWithExitStatusZeroOnceItHasStalledForTheLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitWatchdog::arm(200ms, 1h, overdue);
            QuitWatchdog::arm(1h, 1h, "a second arming\n");
            std::this_thread::sleep_for(1h); // a teardown stuck for good
        },
        ::testing::ExitedWithCode(0), "^Vantelo: quitting took too long; ending now\n$");
}

// Five times the stall limit of work, on the teardown's own thread or on one it waits for.
TEST(QuitWatchdogDeathTest, ASlowTeardownThatWorksEndsOnItsOwnWithoutTheLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitWatchdog::arm(200ms, 1h, overdue);
            work(1s);
            finishTeardown();
        },
        ::testing::ExitedWithCode(3), "^$");
    EXPECT_EXIT(
        {
            QuitWatchdog::arm(200ms, 1h, overdue);
            std::thread([] { work(1s); }).join(); // a pipeline's threads, stopping
            finishTeardown();
        },
        ::testing::ExitedWithCode(3), "^$");
}

TEST(QuitWatchdogDeathTest, ATeardownBusyForeverEndsAtTheHardLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitWatchdog::arm(200ms, 1s, overdue);
            work(1h);
        },
        ::testing::ExitedWithCode(0), "^Vantelo: quitting took too long; ending now\n$");
}
