// The session type switch on an engine of fakes: the selected segment, the Advanced button's
// presence and look, and what a click changes.
#include "ControlViewFixture.h"

namespace {

using SessionTypeSwitchTest = ControlViewFixture;

// Saving a session named "Gala" while the kind is show opens that show, so both segments and the
// Advanced button are checked against the show kind first.
TEST_F(SessionTypeSwitchTest, SegmentsFollowTheKindAndSwitchIt)
{
    engine->saveSession(QStringLiteral("Gala"));
    EXPECT_TRUE(find("showSegment")->property("selected").toBool());
    EXPECT_FALSE(find("playlistSegment")->property("selected").toBool());
    EXPECT_TRUE(shown("advancedButton"));
    EXPECT_EQ(find("playlistSegment")->property("help").toString(),
              QStringLiteral("Playlist: videos play one after another on the chosen monitors"));
    EXPECT_EQ(find("showSegment")->property("help").toString(),
              QStringLiteral("Show: every video on its own monitor, all in sync, with light cues"));

    // The message is captured before the click so that a click on the segment already selected can
    // be shown to leave the engine's message as it was.
    const QString before = engine->message();
    click("showSegment");
    EXPECT_FALSE(engine->isPlaylist());
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Gala"));
    EXPECT_EQ(engine->message(), before) << "the selected kind changes nothing";

    click("playlistSegment");
    EXPECT_TRUE(engine->isPlaylist());
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Demo Playlist")) << "no playlist saved: the demo";
    EXPECT_TRUE(find("playlistSegment")->property("selected").toBool());
    EXPECT_FALSE(shown("advancedButton")) << "a playlist has no simple view";

    // The second switch back checks that the view remembers the show across a playlist detour,
    // rather than falling back to a default.
    click("showSegment");
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Gala")) << "the show that was open last";
}

TEST_F(SessionTypeSwitchTest, AdvancedTogglesTheSimpleView)
{
    // Simple mode is set first so that the first click leaves it and the second returns to it,
    // with the help text following each state.
    engine->setSimpleMode(true);
    EXPECT_EQ(find("advancedButton")->property("help").toString(),
              QStringLiteral("Advanced: monitors, light cues, timeline and presets"));
    click("advancedButton");
    EXPECT_FALSE(engine->simpleMode());
    EXPECT_EQ(find("advancedButton")->property("help").toString(), QStringLiteral("Back to the simple show view"));
    EXPECT_EQ(fixture.settings.value(QStringLiteral("simpleMode")).toBool(), false) << "stored at once";
    click("advancedButton");
    EXPECT_TRUE(engine->simpleMode());
}

} // namespace
