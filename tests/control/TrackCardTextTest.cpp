// The card's computed texts: the info line, the aspect warning, the output badge and the
// preview's shape.
#include "CardTargets.h"
#include "TrackCardText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct InfoCase {
    const char *name;
    double duration;
    std::optional<OutputTarget> resolved;
    std::optional<ScreenKey> target;
    const char *info;
};

// gtest prints parameters through this overload when a case fails, so a failing row is named by
// its case name instead of a byte dump of the struct.
void PrintTo(const InfoCase &c, std::ostream *out)
{
    *out << c.name;
}

class InfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoTest, SaysLengthAndPlace)
{
    const InfoCase &c = GetParam();
    // The table shows the length as m:ss under an hour and h:mm:ss from an hour on, so 75.4 gives
    // "1:15" and 3600 gives "1:00:00". A zero duration drops the length part, and a resolved
    // output outranks any saved target.
    EXPECT_EQ(TrackCardText::info(c.duration, c.resolved, c.target).toStdString(), c.info);
}

// The shown output used by the rows that have a resolved output; it sits at index 0 and reports
// 3840×2160.
const OutputTarget dell = monitor(0, QStringLiteral("DELL U2720Q"), 3840, 2160);

INSTANTIATE_TEST_SUITE_P(Table, InfoTest, ::testing::Values(
    InfoCase{"shown", 75.4, dell, std::nullopt, "1:15 \u00b7 DELL U2720Q \u00b7 3840\u00d72160"},
    // A shown video's detail wins over its saved screen.
    InfoCase{"shownWithSavedScreen", 3600, dell, ScreenKey{7, QStringLiteral("Old"), 1, 1, 0},
             "1:00:00 \u00b7 DELL U2720Q \u00b7 3840\u00d72160"},
    InfoCase{"waiting", 12, std::nullopt, ScreenKey{7, QStringLiteral("LG TV"), 3840, 2160, 1},
             "0:12 \u00b7 waiting for \u201cLG TV\u201d"},
    InfoCase{"nowhere", 12, std::nullopt, std::nullopt, "0:12 \u00b7 no monitor assigned"},
    InfoCase{"notLoadedYet", 0, std::nullopt, std::nullopt, "no monitor assigned"},
    InfoCase{"notLoadedYetButShown", 0, dell, std::nullopt, "DELL U2720Q \u00b7 3840\u00d72160"}));

struct AspectCase {
    const char *name;
    QSize video;
    qint64 screenWidth;
    qint64 screenHeight;
    const char *warning; // empty: none
};

void PrintTo(const AspectCase &c, std::ostream *out)
{
    *out << c.name;
}

class AspectWarningTest : public ::testing::TestWithParam<AspectCase> {};

// In the table, 1920×1080 on 1366×768 gives 1.7778 against 1.7786, well under a percent apart, so
// there is no warning. On 1920×1200 it gives 1.778 against 1.6, about 11% apart, so the warning
// appears. Unknown sizes and a zero screen height also give no warning.
TEST_P(AspectWarningTest, WarnsOnlyAboveThreePercent)
{
    const AspectCase &c = GetParam();
    const auto warning = TrackCardText::aspectWarning(c.video, monitor(0, QStringLiteral("M"), c.screenWidth, c.screenHeight));
    // value_or(QString()) turns "no warning" into an empty string, which matches the table's empty
    // entries.
    EXPECT_EQ(warning.value_or(QString()).toStdString(), c.warning);
}

INSTANTIATE_TEST_SUITE_P(Table, AspectWarningTest, ::testing::Values(
    AspectCase{"sixteenTenScreen", {1920, 1080}, 1920, 1200,
               "Video 16:9 \u00b7 screen 16:10 \u2014 render at 1920\u00d71200 for a perfect fit"},
    AspectCase{"almostSixteenNine", {1920, 1080}, 1366, 768, ""},
    AspectCase{"sizeNotKnownYet", {0, 0}, 1920, 1200, ""},
    AspectCase{"screenWithoutHeight", {1920, 1080}, 1920, 0, ""},
    AspectCase{"portraitOnWide", {1080, 1920}, 1920, 1080,
               "Video 9:16 \u00b7 screen 16:9 \u2014 render at 1920\u00d71080 for a perfect fit"},
    AspectCase{"unnamedShape", {1000, 1000}, 2560, 1080,
               "Video 1:1 \u00b7 screen 21:9 \u2014 render at 2560\u00d71080 for a perfect fit"}));

// With no output the result is an empty optional rather than an empty string.
TEST(AspectWarning, NoneWithoutAnOutput)
{
    EXPECT_FALSE(TrackCardText::aspectWarning({1920, 1080}, std::nullopt));
}

// extras is the number of outputs the video is also shown on, beside its resolved one.
struct BadgeCase {
    bool shown;
    qsizetype extras;
    bool live;
    const char *badge;
};

// BadgeCase has no name field, so the printed name is built from its three inputs.
void PrintTo(const BadgeCase &c, std::ostream *out)
{
    *out << (c.shown ? "shown" : "notShown") << " +" << c.extras << (c.live ? " live" : " standby");
}

class BadgeTest : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(BadgeTest, NamesTheOutputItsExtrasAndTheLiveState)
{
    const BadgeCase &c = GetParam();
    // In every shown row the badge names the monitor at index 0 as "Screen 2".
    const std::optional<OutputTarget> resolved = c.shown ? std::optional(monitor(0, QStringLiteral("M"), 1920, 1080))
                                                         : std::nullopt;
    EXPECT_EQ(TrackCardText::badge(resolved, c.extras, c.live).toStdString(), c.badge);
}

INSTANTIATE_TEST_SUITE_P(Table, BadgeTest, ::testing::Values(
    BadgeCase{true, 0, false, "Screen 2 \u00b7 standby"},
    BadgeCase{true, 0, true, "Screen 2 \u00b7 LIVE"},
    BadgeCase{true, 1, true, "Screen 2 +1 \u00b7 LIVE"},
    BadgeCase{true, 2, false, "Screen 2 +2 \u00b7 standby"},
    BadgeCase{false, 0, true, "Not Shown"},
    BadgeCase{false, 0, false, "Not Shown"}));

TEST(PreviewAspect, IsTheOutputsShapeElseSixteenNine)
{
    // 1920 / 1200 = 1.6.
    EXPECT_DOUBLE_EQ(TrackCardText::previewAspect(monitor(0, QStringLiteral("M"), 1920, 1200)), 1.6);
    // With no output, or with either side zero, the fallback is 16:9. A zero height would divide
    // by zero.
    EXPECT_DOUBLE_EQ(TrackCardText::previewAspect(std::nullopt), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(TrackCardText::previewAspect(monitor(0, QStringLiteral("M"), 1920, 0)), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(TrackCardText::previewAspect(monitor(0, QStringLiteral("M"), 0, 1080)), 16.0 / 9.0)
        << "a zero width would make a preview without width";
}

} // namespace
