// The Lights panel's texts and steppers: a stored value is shown as it is, and only a step
// writes one, within the range.
#include "LightPanelFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

struct OffsetCase {
    double stored;
    const char *label;
    double afterMinus; // one step down from the stored value
    double afterPlus;  // one step up; the same as stored when + is off
};

void PrintTo(const OffsetCase &c, std::ostream *out)
{
    *out << c.stored;
}

class OffsetStepperTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetStepperTest, ShowsTheStoredValueAndStepsIntoTheRange)
{
    const OffsetCase &c = GetParam();
    EXPECT_EQ(LightPanelFormat::offsetLabel(c.stored).toStdString(), c.label);
    EXPECT_DOUBLE_EQ(LightPanelFormat::stepped(c.stored, -50, -2000, 2000), c.afterMinus);
    const double plus = LightPanelFormat::canStep(c.stored, 50, -2000, 2000)
                            ? LightPanelFormat::stepped(c.stored, 50, -2000, 2000)
                            : c.stored;
    EXPECT_DOUBLE_EQ(plus, c.afterPlus);
}

INSTANTIATE_TEST_SUITE_P(Table, OffsetStepperTest, ::testing::Values(
    OffsetCase{0, "Offset 0 ms", -50, 50},
    OffsetCase{125.5, "Offset 125 ms", 75.5, 175.5},     // the fraction is dropped only in the label
    OffsetCase{-125.5, "Offset -125 ms", -175.5, -75.5}, // toward zero
    OffsetCase{2500, "Offset 2500 ms", 2000, 2500},      // beyond the range: shown, + stays off
    OffsetCase{1980, "Offset 1980 ms", 1930, 2000},
    OffsetCase{2000, "Offset 2000 ms", 1950, 2000},
    OffsetCase{-2000, "Offset -2000 ms", -2000, -1950},
    OffsetCase{std::numeric_limits<double>::quiet_NaN(), "Offset 0 ms", -50, 50},
    // Only a damaged settings file holds these; the engine uses them as they are, so the label
    // names the same value, in powers of ten once its digits would not fit.
    OffsetCase{-99999999.5, "Offset -99999999 ms", -2000, -2000},
    OffsetCase{123456789012, "Offset 1.2e+11 ms", 2000, 123456789012},
    OffsetCase{1e300, "Offset 1e+300 ms", 2000, 1e300},
    OffsetCase{-std::numeric_limits<double>::max(), "Offset -1.8e+308 ms", -2000, -2000}));

TEST(LightPanelFormatTest, StepButtonsStopAtTheEnds)
{
    EXPECT_FALSE(LightPanelFormat::canStep(2000, 50, -2000, 2000));
    EXPECT_TRUE(LightPanelFormat::canStep(2000, -50, -2000, 2000));
    EXPECT_FALSE(LightPanelFormat::canStep(-2000, -50, -2000, 2000));
    EXPECT_FALSE(LightPanelFormat::canStep(-2500, -50, -2000, 2000));
    EXPECT_FALSE(LightPanelFormat::canStep(127, 1, 0, 127));
    EXPECT_FALSE(LightPanelFormat::canStep(0, -1, 0, 127));
}

TEST(LightPanelFormatTest, KeyLabelsAndTooltipsNameTheKeyAndTheNote)
{
    EXPECT_EQ(LightPanelFormat::keyLabel(1), QStringLiteral("1"));
    EXPECT_EQ(LightPanelFormat::keyLabel(9), QStringLiteral("9"));
    EXPECT_EQ(LightPanelFormat::keyLabel(10), QStringLiteral("0"));
    EXPECT_EQ(LightPanelFormat::keyLabel(11), QStringLiteral("\u00b7"));
    EXPECT_EQ(LightPanelFormat::keyLabel(16), QStringLiteral("\u00b7"));
    EXPECT_EQ(LightPanelFormat::buttonTooltip(1, 60), QStringLiteral("Key 1 \u00b7 MIDI note 60 (C4)"));
    EXPECT_EQ(LightPanelFormat::buttonTooltip(10, 69), QStringLiteral("Key 0 \u00b7 MIDI note 69 (A4)"));
    EXPECT_EQ(LightPanelFormat::buttonTooltip(12, 71), QStringLiteral("MIDI note 71 (B4)"));
    EXPECT_EQ(LightPanelFormat::noteLabel(60), QStringLiteral("60 C4"));
    EXPECT_EQ(LightPanelFormat::noteLabel(127), QStringLiteral("127 G9"));
}

} // namespace
