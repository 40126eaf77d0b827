// The timeline's geometry: time <-> x with zoom and scroll, the ruler's step, spans to lane
// bars, the thumbnail strip's share, and the palette's clamping of button numbers.
#include "LightButtons.h"
#include "LightPalette.h"
#include "TimelineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct MappingCase {
    const char *name;
    double visibleWidth;
    double zoom;
    double scroll;   // content x at the band's left edge
    double localX;   // pointer x in the band
    double duration;
    double seconds;  // the time under the pointer
};

void PrintTo(const MappingCase &c, std::ostream *out)
{
    *out << c.name;
}

class TimelineMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(TimelineMappingTest, PointerGivesTheTimeUnderItAndBack)
{
    const MappingCase &c = GetParam();
    const double width = TimelineMath::contentWidth(c.visibleWidth, c.zoom);
    const double seconds = TimelineMath::time(c.scroll + c.localX, width, c.duration);
    EXPECT_DOUBLE_EQ(seconds, c.seconds);
    if (c.duration > 0 && seconds > 0 && seconds < c.duration) {
        EXPECT_NEAR(TimelineMath::x(seconds, width, c.duration) - c.scroll, c.localX, 1e-9) << "round trip";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TimelineMappingTest, ::testing::Values(
    MappingCase{"quarter of a 200 s show at zoom 1", 800, 1, 0, 200, 200, 50},
    MappingCase{"zoom 10 scrolled to the middle", 800, 10, 4000, 400, 200, 110},
    MappingCase{"zoom 30 of a 1600 band at its far end", 1600, 30, 46400, 1600, 200, 200},
    MappingCase{"narrow band counts as 100 wide", 80, 1, 0, 25, 100, 25},
    MappingCase{"beyond the right edge gives the end", 800, 1, 0, 1200, 200, 200},
    MappingCase{"beyond the left edge gives 0", 800, 2, 0, -40, 200, 0},
    MappingCase{"no duration gives 0", 800, 1, 0, 400, 0, 0},
    MappingCase{"a duration that is not a number gives 0", 800, 1, 0, 400, nan, 0},
    MappingCase{"an endless duration lifts only negatives", 800, 1, 0, -5, inf, 0}));

TEST(TimelineMathTest, ContentWidthIsTheBandTimesTheZoomNeverUnder100)
{
    EXPECT_DOUBLE_EQ(TimelineMath::contentWidth(80, 1), 100);
    EXPECT_DOUBLE_EQ(TimelineMath::contentWidth(900, 1), 900);
    EXPECT_DOUBLE_EQ(TimelineMath::contentWidth(1600, 30), 48000);
    EXPECT_DOUBLE_EQ(TimelineMath::x(50, 900, 0), 0) << "no duration puts everything at 0";
}

TEST(TimelineMathTest, ScrollCentresAPointWithinTheContent)
{
    EXPECT_DOUBLE_EQ(TimelineMath::centredScroll(4000, 800, 8000), 3600);
    EXPECT_DOUBLE_EQ(TimelineMath::centredScroll(100, 800, 8000), 0) << "near the start";
    EXPECT_DOUBLE_EQ(TimelineMath::centredScroll(7900, 800, 8000), 7200) << "near the end";
    EXPECT_DOUBLE_EQ(TimelineMath::centredScroll(400, 800, 800), 0) << "zoom 1 never scrolls";
    EXPECT_DOUBLE_EQ(TimelineMath::keptScroll(nan, 800, 8000), 0);
}

struct StepCase {
    double duration;
    double width;
    double step;
};

void PrintTo(const StepCase &c, std::ostream *out)
{
    *out << c.duration << " s on " << c.width << " pt";
}

class RulerStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(RulerStepTest, LabelsAtLeast70ptApart)
{
    EXPECT_DOUBLE_EQ(TimelineMath::rulerStep(GetParam().width / GetParam().duration), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Table, RulerStepTest, ::testing::Values(
    StepCase{10, 700, 1},        // exactly 70 pt per second
    StepCase{10, 699, 2},        // just under: the next step
    StepCase{20, 900, 2},
    StepCase{200, 800, 30},
    StepCase{200, 8000, 2},      // the same show at zoom 10
    StepCase{3600, 900, 300},
    StepCase{14400, 700, 1800},  // 4 hours: about 87 pt between labels
    StepCase{100000, 700, 1800})); // even 1800 s is too close: it stays 1800

TEST(TimelineMathTest, ThumbnailStripCoversItsVideosShare)
{
    EXPECT_DOUBLE_EQ(TimelineMath::stripWidth(1000, 30, 60), 500);
    EXPECT_DOUBLE_EQ(TimelineMath::stripWidth(1000, 90, 60), 1000) << "never beyond the band";
    EXPECT_DOUBLE_EQ(TimelineMath::stripWidth(1000, 30, 0), 1000) << "no show length: the whole band";
}

LightCue cue(double time, qint64 button)
{
    return LightCue{QUuid::createUuid(), time, button};
}

TEST(TimelineMathTest, SpansBecomeBarsInContentCoordinates)
{
    const QList<qint64> notes = LightButtons::defaultNotes();
    const double width = 1000;
    const double duration = 100;
    const auto bars = [&](const QList<LightCue> &cues) {
        return TimelineMath::laneBars(LightButtons::onSpans(cues, duration, notes), width, duration);
    };
    using Bar = TimelineMath::LaneBar;

    // A toggle pair: on at 10 s, off at 30 s.
    EXPECT_EQ(bars({cue(10, 1), cue(30, 1)}), (QList<Bar>{{1, 100, 200}}));
    // An unpaired ON stays on to the end of the show.
    EXPECT_EQ(bars({cue(40, 3)}), (QList<Bar>{{3, 400, 600}}));
    // OFF before ON: the button's first press turns it on, whatever it is called.
    EXPECT_EQ(bars({cue(20, 2), cue(50, 2), cue(70, 2)}), (QList<Bar>{{2, 200, 300}, {2, 700, 300}}));
    // Two buttons on one note toggle one light: 1 "ON", 2 "OFF".
    QList<qint64> shared = notes;
    shared[1] = shared[0];
    EXPECT_EQ(TimelineMath::laneBars(LightButtons::onSpans({cue(10, 1), cue(20, 2)}, duration, shared), width, duration),
              (QList<Bar>{{1, 100, 100}}));
    // A span 0.01 s long is drawn 2 pt wide; a button out of range takes the colour of 16.
    EXPECT_EQ(bars({cue(60, 20), cue(60.01, 20)}), (QList<Bar>{{16, 600, 2}}));
    // No duration: everything at x = 0.
    EXPECT_EQ(TimelineMath::laneBars(LightButtons::onSpans({cue(10, 1), cue(30, 1)}, 0, notes), width, 0).first().x, 0);
}

TEST(LightPaletteTest, ButtonNumbersAreClampedBeforeTheLookUp)
{
    EXPECT_EQ(LightPalette::color(0), LightPalette::color(1));
    EXPECT_EQ(LightPalette::color(1), QColor::fromRgbF(1.0f, 0.8f, 0.2f));
    EXPECT_EQ(LightPalette::color(16), QColor::fromRgbF(0.75f, 0.95f, 1.0f));
    EXPECT_EQ(LightPalette::color(17), LightPalette::color(16));
    EXPECT_EQ(LightPalette::keptButton(-3), 1);
    EXPECT_EQ(LightPalette::keptButton(17), 16);
    EXPECT_NE(LightPalette::color(2), LightPalette::color(3));
}

} // namespace
