// Which assignment effects run on every assignment and which only on a change.
#include "EngineFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <limits>

namespace {

// Each row names a settings key and gives a lambda that writes the engine's current value back.
struct MirrorCase {
    const char *key;
    std::function<void(PlayerEngine &)> assignCurrent; // assigns the value the engine already has
    QVariant stored;                                     // what the setting then holds
};

void PrintTo(const MirrorCase &c, std::ostream *out) { *out << c.key; }

class SettingsMirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(SettingsMirrorTest, WritesTheSettingEvenWhenTheValueDidNotChange)
{
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    const QString key = QString::fromLatin1(GetParam().key);
    // The key is removed first, so the test can see that the assignment alone writes it.
    fixture.settings.remove(key);
    // In the fadeSeconds row this spy shows that assigning the same value stores the setting
    // without announcing a change.
    QSignalSpy anySignal(&engine, &PlayerEngine::fadeSecondsChanged);
    GetParam().assignCurrent(engine);
    EXPECT_TRUE(fixture.settings.contains(key)) << GetParam().key;
    EXPECT_EQ(fixture.settings.value(key), GetParam().stored) << GetParam().key;
    EXPECT_EQ(anySignal.count(), 0);
}

// The stored values are the defaults of a freshly made engine, such as a fade of 1.0 and an empty
// MIDI destination.
INSTANTIATE_TEST_SUITE_P(Table, SettingsMirrorTest, ::testing::Values(
    MirrorCase{"fadeSeconds", [](PlayerEngine &e) { e.setFadeSeconds(e.fadeSeconds()); }, 1.0},
    MirrorCase{"playlistAsList", [](PlayerEngine &e) { e.setPlaylistAsList(e.playlistAsList()); }, false},
    MirrorCase{"simpleMode", [](PlayerEngine &e) { e.setSimpleMode(e.simpleMode()); }, false},
    MirrorCase{"remoteEnabled", [](PlayerEngine &e) { e.setRemoteEnabled(e.remoteEnabled()); }, false},
    MirrorCase{"midiDestination", [](PlayerEngine &e) { e.setMidiDestination(e.midiDestination()); }, QString()},
    MirrorCase{"lightOffsetMs", [](PlayerEngine &e) { e.setLightOffsetMs(e.lightOffsetMs()); }, 0.0},
    MirrorCase{"midiSendNoteOff", [](PlayerEngine &e) { e.setMidiSendNoteOff(e.midiSendNoteOff()); }, false}));

class PlayerEngineSetterTest : public ::testing::Test {
protected:
    void SetUp() override { fixture.make(); }
    PlayerEngine &engine() { return *fixture.engine; }

    EngineFixture fixture;
};

TEST_F(PlayerEngineSetterTest, ChangedValuesAreStoredAndAnnouncedOnce)
{
    QSignalSpy fade(&engine(), &PlayerEngine::fadeSecondsChanged);
    engine().setFadeSeconds(3);
    // Two equal assignments give one signal, while the setting ends at 3.0.
    engine().setFadeSeconds(3);
    EXPECT_EQ(fade.count(), 1);
    EXPECT_EQ(fixture.settings.value(EngineSettings::fadeSeconds).toDouble(), 3.0);

    engine().setSimpleMode(true);
    engine().setPlaylistAsList(true);
    engine().setMidiSendNoteOff(true);
    EXPECT_EQ(fixture.settings.value(EngineSettings::simpleMode), QVariant(true));
    EXPECT_EQ(fixture.settings.value(EngineSettings::playlistAsList), QVariant(true));
    EXPECT_EQ(fixture.settings.value(EngineSettings::midiSendNoteOff), QVariant(true));
}

TEST_F(PlayerEngineSetterTest, BlackoutFadesEveryCurtainOnlyWhenItChanges)
{
    VideoTrack *a = fixture.addTrack(QStringLiteral("a.mp4"));
    VideoTrack *b = fixture.addTrack(QStringLiteral("b.mp4"));
    FakeOutputDisplay *primary = fixture.showOnScreen(a);
    std::vector<std::unique_ptr<OutputDisplay>> extras;
    // This extra window is attached to track a, so the blackout has to reach windows beyond each
    // track's primary display.
    extras.push_back(fixture.displays.makeScreenWindow(QRect(0, 0, 800, 600)));
    auto *extra = EngineFixture::fake(extras.front().get());
    a->attachExtras(std::move(extras));
    FakeOutputDisplay *other = fixture.showOnScreen(b);
    // A fade of 2 s lets each window's lastFade show that the engine passed the fade time on.
    engine().setFadeSeconds(2);

    QSignalSpy changed(&engine(), &PlayerEngine::blackoutChanged);
    engine().setBlackout(false); // the value it has: nothing
    // The test reads lastFade -1 as no fade requested, and it sets that value back itself further
    // down.
    EXPECT_EQ(primary->lastFade, -1);
    EXPECT_EQ(changed.count(), 0);

    engine().setBlackout(true);
    // All three windows, including b's own and a's extra, go black with the 2 s fade.
    for (FakeOutputDisplay *window : {primary, extra, other}) {
        EXPECT_TRUE(window->black);
        EXPECT_EQ(window->lastFade, 2);
    }
    EXPECT_EQ(changed.count(), 1);

    primary->lastFade = -1;
    // Repeating true does nothing: no fade and no message.
    engine().setBlackout(true);
    EXPECT_EQ(primary->lastFade, -1);
    EXPECT_TRUE(engine().message().isEmpty());
}

TEST_F(PlayerEngineSetterTest, RemoteSwitchStartsOrStopsTheServerOnEveryAssignment)
{
    // Unlike blackout, the remote switch acts on every assignment, so two trues give two starts
    // and two falses give two stops.
    engine().setRemoteEnabled(true);
    engine().setRemoteEnabled(true);
    EXPECT_EQ(fixture.remote.starts, 2);
    // On start the server is handed the engine's current code.
    EXPECT_EQ(fixture.remote.code, engine().remoteCode());
    engine().setRemoteEnabled(false);
    engine().setRemoteEnabled(false);
    EXPECT_EQ(fixture.remote.stops, 2);
    EXPECT_FALSE(fixture.remote.running);
    EXPECT_EQ(fixture.settings.value(EngineSettings::remoteEnabled), QVariant(false));
}

TEST_F(PlayerEngineSetterTest, NewRemoteCodeIsStoredAndHandedToTheServer)
{
    fixture.remote.address = QStringLiteral("192.168.1.20");
    const QString old = engine().remoteCode();
    QSignalSpy changed(&engine(), &PlayerEngine::remoteCodeChanged);
    // newRemoteCode may return the old code again, so the loop retries up to 20 times until it
    // differs.
    for (int i = 0; i < 20 && engine().remoteCode() == old; ++i)
        engine().newRemoteCode();
    EXPECT_NE(engine().remoteCode(), old);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(fixture.settings.value(EngineSettings::remoteCode).toString(), engine().remoteCode());
    // The newest code is passed to the running server as well as stored.
    EXPECT_EQ(fixture.remote.codeUpdates.last(), engine().remoteCode());
    // The URL is built from the server's address, port 8090 and the code as a query parameter.
    EXPECT_EQ(engine().remoteURL(), QStringLiteral("http://192.168.1.20:8090/?code=") + engine().remoteCode());

    fixture.remote.address.clear();
    // When the server has no address, the URL falls back to localhost.
    EXPECT_TRUE(engine().remoteURL().startsWith(QStringLiteral("http://localhost:8090/?code=")));
}

TEST_F(PlayerEngineSetterTest, MidiDestinationReachesTheOutputOnEveryAssignment)
{
    engine().setMidiDestination(QStringLiteral("USB Out"));
    EXPECT_EQ(fixture.midi.destination, std::optional<QString>(QStringLiteral("USB Out")));
    // An identical name is still passed on, so the output counts two assignments.
    engine().setMidiDestination(QStringLiteral("USB Out"));
    EXPECT_EQ(fixture.midi.destinationAssignments, 2);
    // An empty name clears the output's destination to nullopt, while the setting stores an empty
    // string.
    engine().setMidiDestination(QString());
    EXPECT_EQ(fixture.midi.destination, std::nullopt);
    EXPECT_EQ(fixture.settings.value(EngineSettings::midiDestination), QVariant(QString()));
}

struct ClampCase {
    const char *what;
    // Each row sets an out-of-range value, and read converts the result to double so that int and
    // double getters share one table.
    std::function<void(PlayerEngine &)> assign;
    std::function<double(const PlayerEngine &)> read;
    double expected;
};

void PrintTo(const ClampCase &c, std::ostream *out) { *out << c.what; }

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, OutOfRangeValuesAreClamped)
{
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    GetParam().assign(engine);
    EXPECT_EQ(GetParam().read(engine), GetParam().expected) << GetParam().what;
}

const double nan = std::numeric_limits<double>::quiet_NaN();

// The rows trace the limits: preview count stays between 1 and 6, zoom between 1 and 30 with NaN
// giving 1, and a NaN light offset becomes 0 while -800 is kept. Notes clamp to 0..127. Buttons
// are numbered from 1, so button 3 is index 2, and button 17 adds nothing, which leaves 16 notes.
INSTANTIATE_TEST_SUITE_P(Table, ClampTest, ::testing::Values(
    ClampCase{"preview count 0", [](PlayerEngine &e) { e.setPreviewCount(0); }, [](const PlayerEngine &e) { return double(e.previewCount()); }, 1},
    ClampCase{"preview count 9", [](PlayerEngine &e) { e.setPreviewCount(9); }, [](const PlayerEngine &e) { return double(e.previewCount()); }, 6},
    ClampCase{"preview count 5", [](PlayerEngine &e) { e.setPreviewCount(5); }, [](const PlayerEngine &e) { return double(e.previewCount()); }, 5},
    ClampCase{"zoom 0.5", [](PlayerEngine &e) { e.setTimelineZoom(0.5); }, [](const PlayerEngine &e) { return e.timelineZoom(); }, 1},
    ClampCase{"zoom 45", [](PlayerEngine &e) { e.setTimelineZoom(45); }, [](const PlayerEngine &e) { return e.timelineZoom(); }, 30},
    ClampCase{"zoom NaN", [](PlayerEngine &e) { e.setTimelineZoom(nan); }, [](const PlayerEngine &e) { return e.timelineZoom(); }, 1},
    ClampCase{"light offset NaN", [](PlayerEngine &e) { e.setLightOffsetMs(nan); }, [](const PlayerEngine &e) { return e.lightOffsetMs(); }, 0},
    ClampCase{"light offset -800", [](PlayerEngine &e) { e.setLightOffsetMs(-800); }, [](const PlayerEngine &e) { return e.lightOffsetMs(); }, -800},
    ClampCase{"note 200", [](PlayerEngine &e) { e.setLightNote(3, 200); }, [](const PlayerEngine &e) { return double(e.lightNotes()[2]); }, 127},
    ClampCase{"note -4", [](PlayerEngine &e) { e.setLightNote(16, -4); }, [](const PlayerEngine &e) { return double(e.lightNotes()[15]); }, 0},
    ClampCase{"note of button 17", [](PlayerEngine &e) { e.setLightNote(17, 10); }, [](const PlayerEngine &e) { return double(e.lightNotes().size()); }, 16}));

TEST_F(PlayerEngineSetterTest, SingleLightButtonNamesAreEditedInPlace)
{
    QSignalSpy changed(&engine(), &PlayerEngine::lightButtonsChanged);
    // Button 2 edits index 1. Buttons 0 and 17 are out of range and change nothing, so only one
    // signal fires and the list keeps 16 names.
    engine().setLightButtonName(2, QStringLiteral("Haze"));
    engine().setLightButtonName(0, QStringLiteral("none"));
    engine().setLightButtonName(17, QStringLiteral("none"));
    EXPECT_EQ(engine().lightButtons()[1], QStringLiteral("Haze"));
    EXPECT_EQ(engine().lightButtons().size(), 16);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PlayerEngineSetterTest, FilmstripChoiceTakesUuidTextOrNone)
{
    const QUuid id = QUuid::createUuid();
    // Braced UUID text is accepted, and the text getter gives it back without braces in upper
    // case. Text that is not a UUID clears the choice.
    engine().setFilmstripTrackIDText(id.toString());
    EXPECT_EQ(engine().filmstripTrackID(), std::optional<QUuid>(id));
    EXPECT_EQ(engine().filmstripTrackIDText(), id.toString(QUuid::WithoutBraces).toUpper());
    engine().setFilmstripTrackIDText(QStringLiteral("not an id"));
    EXPECT_EQ(engine().filmstripTrackID(), std::nullopt);
}

} // namespace
