// The code check with its one count and its minute of lock-out, on a clock the test moves.
#include "AccessGuard.h"

#include <gtest/gtest.h>

namespace {

using Verdict = AccessGuard::Verdict;

struct GuardFixture : ::testing::Test {
    // Milliseconds on a clock the test moves by hand. Adding 59'999 and then 1 crosses the
    // sixty-second lock-out exactly.
    qint64 now = 1'000'000;
    // The guard reads the clock through this lambda on every check, so changes to now take effect
    // at once.
    AccessGuard guard{[this] { return now; }};

    GuardFixture() { guard.setCode(QStringLiteral("1234")); }

    // A fatal assert here ends only this helper, so the caller's later checks still run.
    void wrong(int times)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_EQ(guard.check(QStringLiteral("0000")), Verdict::wrongCode);
    }
};

TEST_F(GuardFixture, TheTenthWrongCodeLocksFromTheNextRequestForSixtySeconds)
{
    // Nine wrong codes, then the call below without a code, make ten. The count then returns to
    // zero while the lock holds.
    wrong(9);
    EXPECT_EQ(guard.check(std::nullopt), Verdict::wrongCode); // tenth, without a code
    EXPECT_EQ(guard.badAttempts(), 0);
    EXPECT_EQ(guard.check(QStringLiteral("1234")), Verdict::lockedOut);
    now += 59'999;
    EXPECT_EQ(guard.check(QStringLiteral("1234")), Verdict::lockedOut);
    EXPECT_EQ(guard.badAttempts(), 0); // refusals while locked are not counted
    now += 1;
    EXPECT_EQ(guard.check(QStringLiteral("1234")), Verdict::allowed);
    EXPECT_EQ(guard.badAttempts(), 0);
}

// A right code after nine failures resets the count, so nine more failures still do not lock.
TEST_F(GuardFixture, ARightCodeFromAnyoneStartsTheCountAgain)
{
    wrong(9);
    EXPECT_EQ(guard.check(QStringLiteral("1234")), Verdict::allowed);
    wrong(9);
    EXPECT_EQ(guard.check(QStringLiteral("1234")), Verdict::allowed);
}

// The old code counts as the sixth failure. With four more the total reaches ten, so even the new
// right code is then locked out.
TEST_F(GuardFixture, ANewCodeForgivesNothingAndRefusesTheOldOne)
{
    wrong(5);
    guard.setCode(QStringLiteral("5678"));
    EXPECT_EQ(guard.badAttempts(), 5);
    EXPECT_EQ(guard.check(QStringLiteral("1234")), Verdict::wrongCode);
    wrong(4);
    EXPECT_EQ(guard.check(QStringLiteral("5678")), Verdict::lockedOut);
}

// Leading or trailing spaces, an extra digit, a shorter code and empty text all fail.
TEST_F(GuardFixture, CodesCompareExactly)
{
    for (const char *almost : {"1234 ", " 1234", "12345", "123", ""})
        EXPECT_EQ(guard.check(QString::fromLatin1(almost)), Verdict::wrongCode) << almost;
}

} // namespace
