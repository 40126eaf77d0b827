// The bound on quitting: a teardown that hangs ends with the quit's exit status once the limit
// has passed, and a second arming does not move the clock.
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
            QuitWatchdog::arm(200ms);
            QuitWatchdog::arm(1h);
            std::this_thread::sleep_for(1h); // a teardown stuck for good
        },
        ::testing::ExitedWithCode(0), "quitting took too long");
}
