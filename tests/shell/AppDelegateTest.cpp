// The delegate's rules for the two delayed offers of a launch.
#include "AppDelegate.h"

#include <gtest/gtest.h>

namespace {

TEST(DelayedOffers, WaitForALaunchWithoutArgumentsAndADayAfterTheLastCheck)
{
    EXPECT_TRUE(AppDelegate::schedulesDelayedOffers({QStringLiteral("/usr/bin/vantelo")}));
    EXPECT_FALSE(AppDelegate::schedulesDelayedOffers({QStringLiteral("vantelo"), QStringLiteral("--nonsense")}));
    EXPECT_FALSE(AppDelegate::updateCheckDue(100000, 100000 - 86400));
    EXPECT_TRUE(AppDelegate::updateCheckDue(100000.5, 100000 - 86400));
    EXPECT_TRUE(AppDelegate::updateCheckDue(1.7e9, 0)) << "never checked";
}

} // namespace
