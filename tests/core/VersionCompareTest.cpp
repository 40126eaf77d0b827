/*
 * Table tests for VersionCompare::isNewer, which compares dot-separated numeric pieces, so
 * "0.21.10" beats "0.21.9". A missing trailing piece equals 0 ("1.0" against "1.0.0"). A piece
 * with no leading ASCII digit, a piece holding another numeral, or a piece too large for 64 bits
 * counts as 0. It also checks the released version string.
 */
#include "AppVersion.h"
#include "VersionCompare.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char *candidate;
    const char *current;
    bool newer;

    friend void PrintTo(const VersionCase &c, std::ostream *os)
    {
        *os << '"' << c.candidate << "\" than \"" << c.current << '"';
    }
};

class VersionCompareTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionCompareTest, ComparesPieceByPiece)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(VersionCompare::isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.current)), c.newer);
}

// "1..3" is newer than "1.2", and ".1.3" equals "1.3.". "10rc1" reads as 10, while "V2.0" gives no
// leading number and so is not newer than "1.9". "9223372036854775807" is the int64 maximum and
// still counts; one more gives 0.
INSTANTIATE_TEST_SUITE_P(Table, VersionCompareTest, ::testing::Values(
    VersionCase{"0.22", "0.21.2", true}, VersionCase{"0.21.10", "0.21.9", true},
    VersionCase{"1", "", true}, VersionCase{"2", "10", false}, VersionCase{"10", "2", true},
    VersionCase{"1.0", "1.0.0", false}, VersionCase{"1.0.0", "1.0", false},
    VersionCase{"1.2b", "1.2", false}, VersionCase{"1.2", "1.2b", false},
    VersionCase{"V2.0", "1.9", false}, VersionCase{"", "", false}, VersionCase{"0.21.2", "0.21.2", false},
    VersionCase{"1..3", "1.2", true}, VersionCase{".1.3", "1.3.", false}, VersionCase{"01.5", "1.4", true},
    VersionCase{"10rc1", "9", true}, VersionCase{"1.beta", "1", false}, VersionCase{"1.0.1", "1", true},
    // Only ASCII digits count; other numerals make the piece 0.
    VersionCase{"\u0663", "2", false}, VersionCase{"1\u00bd", "1", false}, VersionCase{"1", "1\u00bd", true},
    VersionCase{"2\u00b2", "1", false}, VersionCase{"\U0001D7D9", "0", false},
    // Too large for 64 bits: the piece counts as 0.
    VersionCase{"99999999999999999999", "1", false}, VersionCase{"9223372036854775807", "1", true},
    VersionCase{"1.9223372036854775808", "1.1", false}, VersionCase{"-1", "0", false}));

// Pins the released version, and checks that a version is never newer than itself.
TEST(AppVersionTest, IsTheReleasedVersion)
{
    EXPECT_EQ(AppVersion::string().toStdString(), "0.21.2");
    EXPECT_FALSE(VersionCompare::isNewer(AppVersion::string(), QStringLiteral("0.21.2")));
}

} // namespace
