// The remote's commands on an engine on fakes: what each does, and what a missing, malformed
// or out-of-range parameter leaves alone.
#include "RemoteCommands.h"
#include "TransportFixture.h"

namespace {

using Parameters = QHash<QString, QString>;

// Each test reaches the engine the fixture builds on fakes only through perform, which hands
// RemoteCommands the parameters as a hash of names to text values.
class RemoteCommandsTest : public TransportFixture {
protected:
    void perform(const Parameters &parameters) { RemoteCommands::perform(&engine(), parameters); }
};

TEST_F(RemoteCommandsTest, SeekAndSkipTakeOnlyFiniteNumbers)
{
    shown(QStringLiteral("show.mp4"), 60);
    perform({{"a", "seek"}, {"t", "30"}});
    EXPECT_EQ(engine().currentTime(), 30);
    // Each spelling fails differently: NaN and the infinities are not finite, the empty string has
    // no number, " 5" and "5s" have stray characters, and "1e999" lies beyond double range; each
    // must leave the time at 30 for both seek and skip.
    for (const char *notANumber : {"nan", "inf", "-inf", "", " 5", "5s", "1e999"}) {
        perform({{"a", "seek"}, {"t", notANumber}});
        perform({{"a", "skip"}, {"d", notANumber}});
        EXPECT_EQ(engine().currentTime(), 30) << notANumber;
    }
    // A seek with no "t" must leave 30 alone, which the skip of -10 then proves by landing on 20.
    perform({{"a", "seek"}});
    perform({{"a", "skip"}, {"d", "-10"}});
    EXPECT_EQ(engine().currentTime(), 20);
    // An explicit plus sign is accepted, and 20 + 100 = 120 is brought back to the 60-second
    // length.
    perform({{"a", "skip"}, {"d", "+100"}});
    EXPECT_EQ(engine().currentTime(), 60); // the engine keeps times within the video
}

TEST_F(RemoteCommandsTest, TogglePlayPauseAndStop)
{
    VideoTrack *video = shown(QStringLiteral("show.mp4"), 60);
    perform({{"a", "toggle"}});
    EXPECT_TRUE(engine().busy()); // a synchronised start is under way
    settle();
    ASSERT_TRUE(engine().isPlaying());

    // Counts the start calls the fake has seen so far, so a play while already playing can be
    // shown to add none.
    const qsizetype starts = fake(video)->starts.size();
    perform({{"a", "play"}}); // already playing: nothing
    settle();
    EXPECT_EQ(fake(video)->starts.size(), starts);

    // Toggling a playing show pauses it at once, with no settle needed, unlike the synchronised
    // start.
    perform({{"a", "toggle"}});
    EXPECT_FALSE(engine().isPlaying());
    perform({{"a", "play"}});
    settle();
    EXPECT_TRUE(engine().isPlaying());
    perform({{"a", "pause"}});
    EXPECT_FALSE(engine().isPlaying());
    perform({{"a", "seek"}, {"t", "12"}});
    // Stop rewinds to 0 even after a seek to 12.
    perform({{"a", "stop"}});
    EXPECT_EQ(engine().currentTime(), 0);
}

TEST_F(RemoteCommandsTest, LiveAndBlackoutFlipTheirFlags)
{
    shown(QStringLiteral("show.mp4"), 60);
    perform({{"a", "live"}});
    EXPECT_TRUE(engine().screensLive());
    perform({{"a", "blackout"}});
    EXPECT_TRUE(engine().blackout());
    // A second "live" and "blackout" turn both flags off again, so each command toggles its flag
    // rather than setting it.
    perform({{"a", "live"}});
    perform({{"a", "blackout"}});
    EXPECT_FALSE(engine().screensLive());
    EXPECT_FALSE(engine().blackout());
}

TEST_F(RemoteCommandsTest, LightFiresOnlyButtonsOneToSixteen)
{
    // "4294967299" is 2^32 + 3, so narrowing it to a 32-bit int would fire button 3; like 0, 17,
    // -1, "3.0", "x" and the empty string, it must fire nothing and send no MIDI press.
    for (const char *outside : {"0", "17", "-1", "3.0", "x", "", "4294967299"}) {
        perform({{"a", "light"}, {"b", outside}});
        EXPECT_FALSE(engine().lastFired()) << outside;
        EXPECT_TRUE(fixture.midi.presses.isEmpty()) << outside;
    }
    perform({{"a", "light"}, {"b", "16"}});
    EXPECT_EQ(engine().lastFired(), 16);
    EXPECT_TRUE(engine().lightNoteOn().value(75));
}

TEST_F(RemoteCommandsTest, ItemIndexesAreCheckedBeforeTheyNarrow)
{
    engine().setIsPlaylist(true);
    for (int i = 0; i < 3; ++i)
        fake(track(QStringLiteral("item%1.mp4").arg(i)))->setReady(10);
    processEvents();
    // 2^32 would be item 0 as a 32-bit int; 2^32 + 2 item 2.
    for (const char *outside : {"4294967296", "4294967298", "-4294967294", "3", "-1", "1.5", ""}) {
        perform({{"a", "item"}, {"i", outside}});
        EXPECT_EQ(engine().playlistIndex(), 0) << outside;
    }
    perform({{"a", "item"}, {"i", "2"}});
    EXPECT_EQ(engine().playlistIndex(), 2);
    // From item 2, prev goes to 1 and next comes back to 2.
    perform({{"a", "prev"}});
    EXPECT_EQ(engine().playlistIndex(), 1);
    perform({{"a", "next"}});
    EXPECT_EQ(engine().playlistIndex(), 2);
}

TEST_F(RemoteCommandsTest, LoadTakesTheNameAsItStandsAndNeverAPrefixBeforeANul)
{
    // An empty name leaves the message empty, so no load is even attempted.
    perform({{"a", "load"}, {"name", ""}});
    EXPECT_EQ(engine().message(), QString());

    // The name up to the NUL is the demo's: it must not open.
    perform({{"a", "load"}, {"name", QStringLiteral("Demo Show") + QChar(0) + QStringLiteral(".json")}});
    // The failure message shows a load was tried under the whole name, NUL included, and failed,
    // rather than opening the demo.
    EXPECT_FALSE(engine().isDemo());
    EXPECT_TRUE(engine().message().startsWith(QStringLiteral("Couldn’t open"))) << engine().message().toStdString();
}

TEST_F(RemoteCommandsTest, UnknownCommandsAndNoEngineDoNothing)
{
    shown(QStringLiteral("show.mp4"), 60);
    for (const char *unknown : {"Toggle", "BLACKOUT", "", "rm"})
        perform({{"a", unknown}});
    // After the case variants, an empty command, an empty hash and a real command with a null
    // engine, neither blackout nor a pending start may show that anything ran.
    perform({});
    RemoteCommands::perform(nullptr, {{"a", "blackout"}});
    EXPECT_FALSE(engine().blackout());
    EXPECT_FALSE(engine().busy());
}

} // namespace
