// The bound on quitting: a teardown that hangs ends with the quit's exit status once the limit
// has passed, saying the line it was given, and a second arming changes neither.
#include "QuitWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(QuitWatchdogDeathTest, AHangingTeardownEndsWithExitStatusZeroAfterTheLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitWatchdog::arm(200ms, "Vantelo: quitting took too long; ending now\n");
            QuitWatchdog::arm(1h, "a second arming\n");
            std::this_thread::sleep_for(1h); // a teardown stuck for good
        },
        ::testing::ExitedWithCode(0), "^Vantelo: quitting took too long; ending now\n$");
}
