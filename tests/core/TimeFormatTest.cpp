/*
 * Table tests for time text and clamping. string truncates to whole seconds and writes m:ss, or
 * h:mm:ss from one hour up, with no cap on hours. precise rounds to tenths and writes m:ss.s,
 * never adding an hour field. Negative, NaN and infinite inputs give zero text.
 */
#include "TimeFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct TextCase {
    double seconds;
    const char *text;

    friend void PrintTo(const TextCase &c, std::ostream *os) { *os << c.seconds << " -> " << c.text; }
};

class TimeFormatString : public ::testing::TestWithParam<TextCase> {};
class TimeFormatPrecise : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimeFormatString, FormatsPlaybackTime)
{
    EXPECT_EQ(TimeFormat::string(GetParam().seconds).toStdString(), GetParam().text);
}

// Truncation, not rounding: 59.999 gives "0:59", and 3725.2 gives 1 h, 2 min, 5 s.
INSTANTIATE_TEST_SUITE_P(Table, TimeFormatString, ::testing::Values(
    TextCase{0, "0:00"}, TextCase{-5, "0:00"}, TextCase{nan, "0:00"}, TextCase{inf, "0:00"},
    TextCase{-inf, "0:00"}, TextCase{0.999, "0:00"}, TextCase{9.5, "0:09"}, TextCase{59.999, "0:59"},
    TextCase{61.9, "1:01"}, TextCase{599, "9:59"}, TextCase{3599.99, "59:59"},
    TextCase{3600, "1:00:00"}, TextCase{3725.2, "1:02:05"}, TextCase{36000, "10:00:00"},
    TextCase{360000, "100:00:00"}));

TEST_P(TimeFormatPrecise, FormatsTenths)
{
    EXPECT_EQ(TimeFormat::precise(GetParam().seconds).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeFormatPrecise, ::testing::Values(
    TextCase{0, "0:00.0"}, TextCase{-1, "0:00.0"}, TextCase{nan, "0:00.0"}, TextCase{inf, "0:00.0"},
    TextCase{0.04, "0:00.0"}, TextCase{0.05, "0:00.1"}, TextCase{12.5, "0:12.5"},
    TextCase{59.94, "0:59.9"}, TextCase{59.95, "1:00.0"}, TextCase{59.96, "1:00.0"},
    TextCase{61.25, "1:01.3"}, TextCase{3725.4, "62:05.4"}));

TEST(TimeFormatTest, HugeTimesStillGiveText)
{
    // 9.3e18 is above the int64 maximum; these cases only require some text and check no format.
    for (const double t : {9.3e18, 1e30, std::numeric_limits<double>::max()}) {
        EXPECT_FALSE(TimeFormat::string(t).isEmpty());
        EXPECT_FALSE(TimeFormat::precise(t).isEmpty());
    }
}

struct ClampCase {
    double seconds;
    double duration;
    double expected;

    friend void PrintTo(const ClampCase &c, std::ostream *os)
    {
        *os << "clamp(" << c.seconds << ", " << c.duration << ") = " << c.expected;
    }
};

class TimeFormatClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(TimeFormatClamp, LimitsToTheLength)
{
    EXPECT_EQ(TimeFormat::clamp(GetParam().seconds, GetParam().duration), GetParam().expected);
}

// The upper bound applies only when the duration is positive and finite; a zero, negative, NaN or
// infinite duration leaves only the floor at 0. A NaN or infinite position always gives 0, even
// +inf with a duration of 10.
INSTANTIATE_TEST_SUITE_P(Table, TimeFormatClamp, ::testing::Values(
    ClampCase{12, 10, 10}, ClampCase{-1, 10, 0}, ClampCase{5, 10, 5}, ClampCase{10, 10, 10},
    ClampCase{7, 0, 7}, ClampCase{-3, 0, 0}, ClampCase{7, nan, 7}, ClampCase{7, inf, 7},
    ClampCase{7, -4, 7}, ClampCase{inf, 10, 0}, ClampCase{-inf, 10, 0}, ClampCase{nan, 10, 0},
    ClampCase{inf, 0, 0}));

} // namespace
