/*
 * Tests the aspect-ratio helpers. label names a width-by-height shape after a common ratio when it
 * is close to one, and otherwise as a two-decimal ratio to one. mismatch reports whether two
 * shapes differ by more than a relative tolerance measured against the second, monitor shape. Both
 * give their fallback ("?" or false) for zero, negative or NaN sizes.
 */
#include "Aspect.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// NaN sizes must behave like invalid ones: "?" from label and false from mismatch.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct LabelCase {
    double width;
    double height;
    const char *label;

    // Names each parameterised case by its size, such as 1920x1080, in test output.
    friend void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.width << "x" << c.height; }
};

class AspectLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AspectLabel, NamesTheShape)
{
    EXPECT_EQ(Aspect::label(GetParam().width, GetParam().height).toStdString(), GetParam().label);
}

// Shapes near a named ratio take its name: 1366x768 is 1.7786 against 16:9's 1.7778. Others get
// two decimals: 4096x2160 is 1.8963, shown as 1.90:1.
INSTANTIATE_TEST_SUITE_P(Table, AspectLabel, ::testing::Values(
    LabelCase{1920, 1080, "16:9"}, LabelCase{1080, 1920, "9:16"}, LabelCase{1920, 1200, "16:10"},
    LabelCase{2560, 1080, "21:9"}, LabelCase{3440, 1440, "21:9"}, LabelCase{5120, 1440, "32:9"},
    LabelCase{5760, 1080, "48:9"}, LabelCase{1024, 768, "4:3"}, LabelCase{1080, 1080, "1:1"},
    LabelCase{1366, 768, "16:9"}, LabelCase{1998, 1080, "1.85:1"}, LabelCase{720, 576, "1.25:1"},
    LabelCase{4096, 2160, "1.90:1"}, LabelCase{2.39, 1, "21:9"}, LabelCase{2.5, 1, "2.50:1"},
    LabelCase{0, 1080, "?"}, LabelCase{-1920, 1080, "?"}, LabelCase{1920, 0, "?"},
    LabelCase{nan, 1080, "?"}, LabelCase{1920, nan, "?"}));

TEST(AspectTest, TheTwoPercentBoundIsStrict)
{
    // Just inside and just outside 2 % of the first row; no other row is near.
    const double r = 16.0 / 9.0;
    // 1.019 times 16:9 stays inside 2 % and keeps the name. 1.021 times gives 1.8151, which is
    // outside and becomes 1.82:1.
    EXPECT_EQ(Aspect::label(r * 1.019, 1).toStdString(), "16:9");
    EXPECT_EQ(Aspect::label(r * 1.021, 1).toStdString(), "1.82:1");
}

TEST(AspectTest, MismatchIsMeasuredAgainstTheMonitor)
{
    // 16:9 against 16:10 is 1.7778 against 1.6, about 11 % off the monitor, so it is a mismatch.
    // The same shape at another resolution is not, and neither is 1366x768, which is 0.05 % off.
    EXPECT_TRUE(Aspect::mismatch(1920, 1080, 1920, 1200));
    EXPECT_FALSE(Aspect::mismatch(1920, 1080, 3840, 2160));
    EXPECT_FALSE(Aspect::mismatch(1920, 1080, 1366, 768));
    // 1.03 vs 1.0: 3 % of the monitor's shape is not more than 3 %; 1.031 is.
    EXPECT_FALSE(Aspect::mismatch(1.029, 1, 1, 1));
    EXPECT_TRUE(Aspect::mismatch(1.031, 1, 1, 1));
    // Relative to the second shape: 1.0 against 1.031 is 3.007 % off the monitor.
    EXPECT_FALSE(Aspect::mismatch(1, 1, 1.0305, 1));
}

TEST(AspectTest, MismatchNeedsFourPositiveSizes)
{
    // Each invalid value is tried in each of the four positions, and every call must answer false.
    const double bad[] = {0, -1, nan};
    for (const double b : bad) {
        EXPECT_FALSE(Aspect::mismatch(b, 1080, 1920, 1200));
        EXPECT_FALSE(Aspect::mismatch(1920, b, 1920, 1200));
        EXPECT_FALSE(Aspect::mismatch(1920, 1080, b, 1200));
        EXPECT_FALSE(Aspect::mismatch(1920, 1080, 1920, b));
    }
}

} // namespace
