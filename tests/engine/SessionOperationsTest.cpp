// Saving, opening, deleting and clearing sessions, new sessions, the show/playlist switch and
// the list of stored names, with their status lines and settings.
#include "LightButtons.h"
#include "ScarceDisk.h"
#include "SessionFixture.h"
#include "SessionJson.h"
#include "SessionLimits.h"
#include "SettingsRead.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// Reads a stored setting as text and maps an absent key to the literal "<absent>". Tests can then
// compare a missing setting with EXPECT_EQ and still tell it apart from an empty value. The key
// defaults to EngineSettings::lastSession.
QString lastSession(const SessionFixture &f, const QString &key = EngineSettings::lastSession)
{
    return Settings::readString(f.base.settings, key).value_or(QStringLiteral("<absent>"));
}

// Sorting the key list makes the comparisons below depend only on which keys are written, not on
// the order QJsonObject returns them in.
QStringList keysOf(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// ---- Saving ---------------------------------------------------------------------------------

struct SaveCase {
    // The raw text as it would be typed into the name field, passed to saveSession untouched.
    const char *typed;
    // The number of videos added before saving. It chooses the suffix: 1 gives "1 video", while 0
    // or 2 give "0 videos" or "2 videos".
    int videos;
    // The exact status line expected after the save.
    const char *message;
    const char *stored; // the name stored, or "" when nothing is
};

// Names a failing row in gtest output by its typed name and video count, such as "My:Show with 2".
void PrintTo(const SaveCase &c, std::ostream *out) { *out << c.typed << " with " << c.videos; }

class SaveTest : public ::testing::TestWithParam<SaveCase> {};

// Each row gets a fresh fixture with two external monitors, so earlier saves can never leave a
// name in the store.
TEST_P(SaveTest, CleansTheNameRefusesReservedOnesAndReports)
{
    const SaveCase &c = GetParam();
    SessionFixture f;
    f.make(Monitors::withExternals(2));
    // For two videos the added files are v0.mp4 and v1.mp4.
    QStringList names;
    for (int i = 0; i < c.videos; ++i)
        names.append(QStringLiteral("v%1.mp4").arg(i));
    f.add(names);

    f.engine().saveSession(QString::fromUtf8(c.typed));

    // The expected messages hold typographic quotes and dashes, so they are read as UTF-8.
    EXPECT_EQ(f.engine().message(), QString::fromUtf8(c.message));
    const QString stored = QString::fromUtf8(c.stored);
    // An empty stored name marks a refused save: a blank name or a name reserved for a demo.
    if (stored.isEmpty()) {
        EXPECT_TRUE(f.engine().store().names().isEmpty());
        EXPECT_EQ(f.engine().sessionName(), QString());
        // A refused save writes no lastSession setting, just as it stores no file and leaves the
        // session unnamed.
        EXPECT_EQ(lastSession(f), QStringLiteral("<absent>"));
    } else {
        // A successful save leaves exactly one stored name, and it is the cleaned name, not the
        // typed one.
        EXPECT_EQ(f.engine().store().names(), QStringList{stored});
        EXPECT_TRUE(QFileInfo::exists(f.storedPath(stored)));
        EXPECT_EQ(f.engine().sessionName(), stored);
        EXPECT_EQ(f.engine().sessionNames(), QStringList{stored});
        EXPECT_EQ(lastSession(f), stored);
        // Saving a show writes lastSession but not the per-kind lastShowSession setting. Opening
        // one does write it, as the opening tests check.
        EXPECT_EQ(lastSession(f, EngineSettings::lastShowSession), QStringLiteral("<absent>"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveTest, ::testing::Values(
    SaveCase{"My:Show", 2, "Saved “My-Show” · 2 videos", "My-Show"},
    SaveCase{"  Solo  ", 1, "Saved “Solo” · 1 video", "Solo"},
    SaveCase{"Empty", 0, "Saved “Empty” · 0 videos", "Empty"},
    SaveCase{"a/b\\c?d%e*f|g\"h<i>j", 1, "Saved “a-b-c-d-e-f-g-h-i-j” · 1 video", "a-b-c-d-e-f-g-h-i-j"},
    SaveCase{"   ", 1, "Enter a session name", ""},
    SaveCase{"", 1, "Enter a session name", ""},
    SaveCase{"demo show", 1, "“demo show” is the name of the built-in demo — choose another name", ""},
    SaveCase{" DEMO PLAYLIST ", 1, "“DEMO PLAYLIST” is the name of the built-in demo — choose another name", ""},
    SaveCase{"Demo Show", 1, "“Demo Show” is the name of the built-in demo — choose another name", ""}));

// Gives each test a fresh SessionFixture, so stored files and settings do not leak between tests.
class SessionOperationsTest : public ::testing::Test {
protected:
    SessionFixture f;
};

TEST_F(SessionOperationsTest, ASavedShowWritesItsMonitorsAndNoPlaylistKeys)
{
    f.make(Monitors::withExternals(2));
    const QList<VideoTrack *> tracks = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    // Adds "This Computer" as an extra screen of the first video only. That is why only the first
    // assignment below carries "extraScreens".
    f.engine().toggleExtraScreen(tracks.at(0), f.target(QStringLiteral("This Computer")));
    // The volume and mute are set on the second video, to check that non-default values reach the
    // file.
    tracks.at(1)->setVolume(0.5f);
    tracks.at(1)->setMuted(true);
    f.engine().setLoop(true);
    f.engine().saveSession(QStringLiteral("Show"));

    const QJsonObject json = f.storedJson(QStringLiteral("Show"));
    // A show writes exactly these seven keys and none of the playlist keys.
    EXPECT_EQ(keysOf(json), (QStringList{"assignments", "cues", "lightButtons", "lightNotes", "loop", "name", "version"}));
    EXPECT_EQ(json.value("loop").toBool(), true);
    EXPECT_EQ(json.value("cues").toArray().size(), 0);
    // All 16 light button names are written even when none was renamed.
    EXPECT_EQ(json.value("lightButtons").toArray().size(), 16);
    const QJsonArray assignments = json.value("assignments").toArray();
    ASSERT_EQ(assignments.size(), 2);
    const QJsonObject first = assignments.at(0).toObject();
    EXPECT_EQ(keysOf(first), (QStringList{"extraScreens", "muted", "scaling", "screen", "videoPath", "volume"}));
    // With two externals, the first added video is given "Monitor 1".
    EXPECT_EQ(first.value("screen").toObject().value("name").toString(), QStringLiteral("Monitor 1"));
    // The "This Computer" extra screen is stored with index -1.
    EXPECT_EQ(first.value("extraScreens").toArray().at(0).toObject().value("index").toInt(), -1);
    // The path is written as the absolute path inside the media folder.
    EXPECT_EQ(first.value("videoPath").toString(), f.mediaFolder.filePath(QStringLiteral("a.mp4")));
    EXPECT_EQ(first.value("scaling").toString(), QStringLiteral("fit"));
    const QJsonObject second = assignments.at(1).toObject();
    // A track with no extra screens omits the key entirely rather than writing an empty array.
    EXPECT_EQ(keysOf(second), (QStringList{"muted", "scaling", "screen", "videoPath", "volume"}));
    EXPECT_EQ(second.value("volume").toDouble(), 0.5);
    EXPECT_EQ(second.value("muted").toBool(), true);
}

TEST_F(SessionOperationsTest, ASavedPlaylistWritesShowMonitorsAndItsPlaylistKeys)
{
    f.make(Monitors::withExternals(2));
    // No playlist is stored and the demo folder is empty: an empty playlist on both monitors.
    f.engine().switchTab(true);
    // Asserted so that the added videos are known to land in the playlist and not in a show.
    ASSERT_TRUE(f.engine().isPlaylist());
    // Each new item gets a show-mode monitor; the playlist puts the first item on both screens.
    f.add({QStringLiteral("p1.mp4"), QStringLiteral("p2.mp4")});
    // autoAdvance is set away from its default of true, so the file must carry the real value.
    f.engine().setAutoAdvance(false);
    f.engine().saveSession(QStringLiteral("List"));

    const QJsonObject json = f.storedJson(QStringLiteral("List"));
    // A playlist writes the show's seven keys plus autoAdvance, playlist and playlistScreens.
    EXPECT_EQ(keysOf(json), (QStringList{"assignments", "autoAdvance", "cues", "lightButtons", "lightNotes", "loop",
                                         "name", "playlist", "playlistScreens", "version"}));
    EXPECT_EQ(json.value("playlist").toBool(), true);
    EXPECT_EQ(json.value("autoAdvance").toBool(), false);
    // One playlist screen is stored for each of the two external monitors.
    EXPECT_EQ(json.value("playlistScreens").toArray().size(), 2);
    const QJsonArray assignments = json.value("assignments").toArray();
    ASSERT_EQ(assignments.size(), 2);
    // Each item keeps the monitor it got when added, not the playlist screens it is on now.
    EXPECT_EQ(assignments.at(0).toObject().value("screen").toObject().value("name").toString(),
              QStringLiteral("Monitor 1"));
    EXPECT_EQ(assignments.at(1).toObject().value("screen").toObject().value("name").toString(),
              QStringLiteral("Monitor 2"));
    // The first item has an extra target at runtime but no "extraScreens" in the file. The
    // playlist's second screen is therefore not saved as an extra of the item.
    EXPECT_FALSE(assignments.at(0).toObject().contains("extraScreens"));
    EXPECT_EQ(f.engine().tracks().at(0)->extraTargets().size(), 1);
}

TEST_F(SessionOperationsTest, ASaveOnAFullDiskKeepsTheStoredSessionAndSaysSo)
{
    // Limits the sessions folder, so a later write there can fail for lack of room.
    ScarceDisk disk(f.base.sessionsFolder.path());
    f.make(Monitors::withExternals(1));
    f.add({QStringLiteral("a.mp4")});
    f.engine().saveSession(QStringLiteral("Show"));
    // The bytes of the first, successful save are kept so the failed save can be shown not to
    // truncate or replace them.
    const QByteArray stored = f.storedBytes(QStringLiteral("Show"));
    ASSERT_FALSE(stored.isEmpty());
    f.add({QStringLiteral("b.mp4")});
    // Room is taken away only after the first save, so that only the second save meets the full
    // disk.
    disk.leaveRoom(0);

    // The session is already named "Show", so this saves under that name without asking.
    f.engine().saveCurrentOrAsk();

    // The failure text depends on how ScarceDisk enforces the limit: a real file system reports
    // "No space left on device.", and otherwise the write fails with "File too large.".
    EXPECT_EQ(f.engine().message(), QStringLiteral("Couldn’t save: The file “Show.json” couldn’t be saved: ")
                                        + QLatin1String(disk.isFileSystem() ? "No space left on device." : "File too large."));
    EXPECT_EQ(f.storedBytes(QStringLiteral("Show")), stored);
    // The failed save leaves both the list of names and the open name as they were.
    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Show")});
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Show"));
}

TEST_F(SessionOperationsTest, SaveCurrentOrAskSavesANamedSessionAndAsksForAName)
{
    f.make();
    // An unnamed session cannot be saved in place, so the call raises the save-as sheet and stores
    // nothing.
    f.engine().saveCurrentOrAsk();
    EXPECT_TRUE(f.engine().showSaveAsSheet());
    EXPECT_TRUE(f.engine().store().names().isEmpty());

    // The flag is cleared by hand, so the later check proves that saving a named session does not
    // raise the sheet again.
    f.engine().setShowSaveAsSheet(false);
    f.engine().saveSession(QStringLiteral("Named"));
    f.add({QStringLiteral("a.mp4")});
    // This time the call saves in place under "Named", including the video added after the first
    // save.
    f.engine().saveCurrentOrAsk();
    EXPECT_FALSE(f.engine().showSaveAsSheet());
    EXPECT_EQ(f.engine().message(), QStringLiteral("Saved “Named” · 1 video"));
}

// ---- Opening ----------------------------------------------------------------------------------

TEST_F(SessionOperationsTest, OpeningLooksForEachVideoWhereItsFolderExists)
{
    f.make(Monitors::withExternals(1));
    // here.mp4 and later.mp4 exist in shelf/. not-here.mp4 sits in the same existing folder but is
    // never created.
    const QString here = f.media(QStringLiteral("shelf/here.mp4")).toLocalFile();
    const QString beside = QFileInfo(here).absolutePath() + QStringLiteral("/not-here.mp4");
    const QString later = f.media(QStringLiteral("shelf/later.mp4")).toLocalFile();
    // A folder that is gone answers for its videos; one that exists is asked about each file.
    f.store(Session(QStringLiteral("Y"),
                    {SessionFixture::video(f.missing(QStringLiteral("a.mp4"))), SessionFixture::video(here),
                     SessionFixture::video(beside), SessionFixture::video(f.missing(QStringLiteral("b.mp4"))),
                     SessionFixture::video(later)},
                    false, std::nullopt, std::nullopt, std::nullopt));

    f.engine().loadSession(QStringLiteral("Y"));

    // Three of the five videos are missing: the two in the gone folder and not-here.mp4.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Opened “Y” · 3 files missing"));
    const QList<VideoTrack *> &tracks = f.engine().tracks();
    ASSERT_EQ(tracks.size(), 5);
    // Whether each video, in stored order, is expected to be found on disk.
    const QList<bool> found{false, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
        // A found video gets a player and no problem text. A missing one gets no player and the
        // text "File not found".
        EXPECT_EQ(tracks.at(i)->player() != nullptr, found.at(i)) << "video " << i;
        EXPECT_EQ(tracks.at(i)->problemText(), found.at(i) ? QString() : QStringLiteral("File not found"))
            << "video " << i;
    }
}

TEST_F(SessionOperationsTest, OpeningRebuildsTheSessionAndCountsWaitingAndMissingVideos)
{
    f.make(Monitors::withExternals(1));
    // The first video is keyed to a connected monitor named "Monitor 1". The second uses
    // Monitors::absent(1).
    const ScreenKey monitor{20, QStringLiteral("Monitor 1"), 1920, 1080, 0};
    Session session(QStringLiteral("X"),
                    {SessionFixture::video(f.media(QStringLiteral("here.mp4")).toLocalFile(), monitor),
                     SessionFixture::video(f.missing(QStringLiteral("gone1.mp4")), Monitors::absent(1)),
                     SessionFixture::video(f.missing(QStringLiteral("gone2.mp4")))},
                    true, QList<LightCue>{{QUuid::createUuid(), 9, 2}, {QUuid::createUuid(), 1, 1}},
                    QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, std::nullopt);
    // Non-default scaling, volume and an extra screen on the first assignment check that each
    // value survives the round trip.
    session.assignments[0].scaling = ScalingMode::blurFill;
    session.assignments[0].volume = 0.25f;
    session.assignments[0].extraScreens = QList<ScreenKey>{Monitors::absent(3)};
    f.store(session);
    // A light note held before opening; the opening must clear it (see below).
    f.engine().setLightNoteOn({{60, true}});

    f.engine().loadSession(QStringLiteral("X"));

    // The video keyed to Monitors::absent(1) stays unresolved and gives "1 waiting for a monitor".
    // gone1 and gone2 give the two missing files.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Opened “X” · 1 waiting for a monitor · 2 files missing"));
    const QList<VideoTrack *> &tracks = f.engine().tracks();
    ASSERT_EQ(tracks.size(), 3);
    // Only the first video was given blurFill; the second reads back with the default, fit.
    EXPECT_EQ(tracks.at(0)->scaling(), ScalingMode::blurFill);
    EXPECT_EQ(tracks.at(0)->volume(), 0.25f);
    EXPECT_EQ(tracks.at(0)->showExtras(), QList<ScreenKey>{Monitors::absent(3)});
    EXPECT_EQ(tracks.at(1)->scaling(), ScalingMode::fit);
    EXPECT_EQ(tracks.at(1)->problemText(), QStringLiteral("File not found"));
    // The stored "Monitor 1" key resolves to the connected monitor, whose title is "Screen 2".
    EXPECT_EQ(SessionFixture::resolvedTitle(tracks.at(0)), QStringLiteral("Screen 2"));
    EXPECT_EQ(tracks.at(1)->target(), Monitors::absent(1));
    EXPECT_FALSE(tracks.at(1)->resolved());
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("X"));
    EXPECT_FALSE(f.engine().isPlaylist());
    // The stored session holds no autoAdvance value, so it reads true. loop() reads true from the
    // constructor's third argument.
    EXPECT_TRUE(f.engine().autoAdvance());
    EXPECT_TRUE(f.engine().loop());
    EXPECT_TRUE(f.engine().lightNoteOn().isEmpty());
    ASSERT_EQ(f.engine().cues().size(), 2);
    // The cues were stored at times 9 then 1 and come back sorted, so the first is at time 1.
    EXPECT_EQ(f.engine().cues().at(0).time, 1);
    // Nine names were stored. Buttons 10 to 16 fall back to defaults such as "Light 10", keeping
    // the count at 16.
    EXPECT_EQ(f.engine().lightButtons().at(8), QStringLiteral("9"));
    EXPECT_EQ(f.engine().lightButtons().at(9), QStringLiteral("Light 10"));
    EXPECT_EQ(f.engine().lightButtons().size(), 16);
    // The stored lightNotes is nullopt, so the default notes are used.
    EXPECT_EQ(f.engine().lightNotes(), LightButtons::defaultNotes());
    // Opening a show records it both as the last session and as the last show, and leaves the
    // playlist setting absent.
    EXPECT_EQ(lastSession(f), QStringLiteral("X"));
    EXPECT_EQ(lastSession(f, EngineSettings::lastShowSession), QStringLiteral("X"));
    EXPECT_EQ(lastSession(f, EngineSettings::lastPlaylistSession), QStringLiteral("<absent>"));
}

TEST_F(SessionOperationsTest, OpeningAPlaylistSetsItsStateAndItsOwnSetting)
{
    f.make(Monitors::withExternals(1));
    Session session(QStringLiteral("P"), {SessionFixture::video(f.media(QStringLiteral("a.mp4")).toLocalFile())},
                    false, std::nullopt, std::nullopt, std::nullopt);
    // A playlist whose single screen is keyed to a monitor that is not connected.
    session.playlist = true;
    session.playlistScreens = QList<ScreenKey>{Monitors::absent()};
    f.store(session);

    f.engine().loadSession(QStringLiteral("P"));

    // The video exists and its key resolves, so no "missing" or "waiting" suffix is added.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Opened “P”"));
    EXPECT_TRUE(f.engine().isPlaylist());
    // No autoAdvance is stored, so the default of true applies.
    EXPECT_TRUE(f.engine().autoAdvance());
    EXPECT_EQ(f.engine().playlistScreens(), QList<ScreenKey>{Monitors::absent()});
    // The absent monitor's key lands on the one connected monitor.
    EXPECT_EQ(SessionFixture::resolvedTitle(f.engine().tracks().at(0)), QStringLiteral("Screen 2"));
    // Opening a playlist writes lastPlaylistSession and leaves lastShowSession absent.
    EXPECT_EQ(lastSession(f), QStringLiteral("P"));
    EXPECT_EQ(lastSession(f, EngineSettings::lastPlaylistSession), QStringLiteral("P"));
    EXPECT_EQ(lastSession(f, EngineSettings::lastShowSession), QStringLiteral("<absent>"));
}

TEST_F(SessionOperationsTest, AFailedOpeningLeavesTheOpenSessionPlaying)
{
    f.make(Monitors::withExternals(1));
    const QList<VideoTrack *> tracks = f.add({QStringLiteral("a.mp4")});
    f.engine().saveSession(QStringLiteral("Current"));
    // The player is started and its pause count recorded, so the checks can show the failed
    // opening never paused it.
    FakeMediaPlayer *player = EngineFixture::fake(tracks.at(0));
    player->play();
    const int pauses = player->pauseCount;

    f.engine().loadSession(QStringLiteral("Nowhere"));

    // The message names the session and then appends the system's error text for the missing file.
    EXPECT_TRUE(f.engine().message().startsWith(QStringLiteral("Couldn’t open “Nowhere”: ")))
        << f.engine().message().toStdString();
    EXPECT_TRUE(f.engine().message().contains(QStringLiteral("No such file or directory")));
    // The same track pointers remain, so nothing was torn down or rebuilt.
    EXPECT_EQ(f.engine().tracks(), tracks);
    EXPECT_EQ(player->pauseCount, pauses);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Current"));
}

TEST_F(SessionOperationsTest, ASessionWithMoreVideosThanTheLimitOpensNothing)
{
    f.make(Monitors::withExternals(1));
    const QList<VideoTrack *> tracks = f.add({QStringLiteral("a.mp4")});
    f.engine().saveSession(QStringLiteral("Current"));
    // As a file made elsewhere may be: the program itself writes no more than the limit.
    f.store(Session(QStringLiteral("Huge"), QList<Assignment>(SessionLimits::maxAssignments, SessionFixture::video(QStringLiteral("/v.mp4"))),
                    false, std::nullopt, std::nullopt, std::nullopt));
    // The stored text is edited by hand. One extra assignment is spliced in right after the array
    // opens, giving maxAssignments + 1 entries. The match depends on the exact spacing SessionJson
    // writes around the key.
    QByteArray huge = f.storedBytes(QStringLiteral("Huge"));
    huge.replace("\"assignments\" : [", R"("assignments" : [{"muted": false, "videoPath": "\/w.mp4", "volume": 1},)");
    // Overwrites Huge.json with the edited bytes.
    f.write(QStringLiteral("Huge.json"), huge);

    f.engine().loadSession(QStringLiteral("Huge"));

    // The whole file is refused, rather than opening the first 5,000 videos.
    EXPECT_EQ(f.engine().message(), QStringLiteral("Couldn’t open “Huge”: it holds more than 5,000 videos"));
    EXPECT_EQ(f.engine().tracks(), tracks);
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Current"));
    // A refused opening leaves lastSession pointing at the session still open.
    EXPECT_EQ(lastSession(f), QStringLiteral("Current"));
}

// A session beyond a bound of the readers is not written: it would vanish from the list at the
// next launch. The stored file stays as it was.
TEST_F(SessionOperationsTest, ASaveBeyondTheReadersBoundsIsRefusedAndKeepsTheStoredFile)
{
    f.make(Monitors::withExternals(1));
    f.add({QStringLiteral("a.mp4")});
    // Exactly maxCues cues sit on the bound, so the first save succeeds.
    f.engine().setCues(QList<LightCue>(SessionLimits::maxCues, LightCue{QUuid::createUuid(), 1, 1}));
    f.engine().saveSession(QStringLiteral("Show"));
    ASSERT_EQ(f.engine().message(), QStringLiteral("Saved “Show” · 1 video"));
    const QByteArray stored = f.storedBytes(QStringLiteral("Show"));

    // One cue past the bound, saved in place under "Show".
    QList<LightCue> more = f.engine().cues();
    more.append(LightCue{QUuid::createUuid(), 2, 1});
    f.engine().setCues(more);
    f.engine().saveCurrentOrAsk();

    EXPECT_EQ(f.engine().message(), QStringLiteral("Couldn’t save: the session holds more than 20,000 light cues"));
    // The refused save leaves the stored bytes as they were.
    EXPECT_EQ(f.storedBytes(QStringLiteral("Show")), stored);
    // Rereading the folder still lists "Show", and opening it gives back the maxCues cues that
    // were saved before.
    f.engine().reloadNames();
    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Show")});
    f.engine().loadSession(QStringLiteral("Show"));
    EXPECT_EQ(f.engine().cues().size(), SessionLimits::maxCues);
}

TEST_F(SessionOperationsTest, OpeningASessionTurnsOffThePreviewThatTheDemoTurnedOn)
{
    f.fillDemo({QStringLiteral("d1.mp4"), QStringLiteral("d2.mp4"), QStringLiteral("d3.mp4")});
    f.make();
    f.store(Session(QStringLiteral("S"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    // Opening the demo turns preview mode on; the ASSERT guards that starting point.
    f.engine().loadDemo(false);
    ASSERT_TRUE(f.engine().previewMode());
    f.engine().loadSession(QStringLiteral("S"));
    EXPECT_FALSE(f.engine().previewMode());
    EXPECT_FALSE(f.engine().isDemo());

    // Preview mode the operator chose stays.
    f.engine().setPreviewMode(true);
    // Reopening the same session while preview mode was turned on by hand leaves it on.
    f.engine().loadSession(QStringLiteral("S"));
    EXPECT_TRUE(f.engine().previewMode());
}

TEST_F(SessionOperationsTest, AStoredFileNamedLikeTheDemoIsListedButTheNameOpensTheDemo)
{
    f.fillDemo({QStringLiteral("d1.mp4")});
    f.make();
    // Written straight into the store, since saveSession refuses a demo name.
    f.store(Session(QStringLiteral("Demo Show"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    f.engine().reloadNames();
    // The file is listed under its demo name.
    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Demo Show")});
    // Loading that name opens the built-in demo, with its single demo video, instead of the stored
    // empty session.
    f.engine().loadSession(QStringLiteral("Demo Show"));
    EXPECT_TRUE(f.engine().isDemo());
    EXPECT_EQ(f.engine().tracks().size(), 1);
}

// ---- The list of names ------------------------------------------------------------------------

TEST_F(SessionOperationsTest, ReloadNamesRecordsKindsAndVisibleNamesFollowTheMode)
{
    f.make();
    Session list(QStringLiteral("List"), {}, false, std::nullopt, std::nullopt, std::nullopt);
    list.playlist = true;
    f.store(list);
    // "show 10" and "show 9" check the sort order. The expected list puts 9 before 10, and "List"
    // before "show" before "Stray", ignoring case.
    f.store(Session(QStringLiteral("show 10"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    f.store(Session(QStringLiteral("show 9"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    // A playlist whose inner name does not lead back to its file cannot be read: a show.
    Session stray(QStringLiteral("Stray"), {}, false, std::nullopt, std::nullopt, std::nullopt);
    stray.playlist = true;
    f.store(stray);
    // The file now has another name than the one inside it. It is still listed as "Stray" but
    // counted as a show.
    ASSERT_TRUE(QFile::rename(f.storedPath(QStringLiteral("Stray")), f.storedPath(QStringLiteral("Elsewhere"))));

    f.engine().reloadNames();

    EXPECT_EQ(f.engine().sessionNames(), (QStringList{"List", "show 9", "show 10", "Stray"}));
    EXPECT_EQ(f.engine().sessionKinds().value(QStringLiteral("List")), true);
    EXPECT_EQ(f.engine().sessionKinds().value(QStringLiteral("Stray")), false);
    // In show mode the visible names leave out the playlist "List".
    EXPECT_EQ(f.engine().visibleSessionNames(), (QStringList{"show 9", "show 10", "Stray"}));
    f.engine().loadSession(QStringLiteral("List"));
    // After opening a playlist only playlists are visible.
    EXPECT_EQ(f.engine().visibleSessionNames(), QStringList{QStringLiteral("List")});
}

TEST_F(SessionOperationsTest, AFileTheListRefusesIsToldOnceAfterTheStart)
{
    f.make();
    f.store(Session(QStringLiteral("Kept"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    // A name far too long to be a file name: the file came from elsewhere.
    f.write(QStringLiteral("Long.json"), SessionJson::write(Session(QString(5000, QLatin1Char('x')), {}, false, std::nullopt,
                                                                    std::nullopt, std::nullopt)).value());
    const QString told = QStringLiteral("Couldn’t list “Long.json”: the session’s name is longer than 1,024 characters.");

    // Starting lists the folder, leaves the long file out and tells it in the status line.
    f.engine().start();

    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(f.engine().message(), told) << "the start's own reopening does not hide it";
    f.engine().loadSession(QStringLiteral("Kept"));
    const QString opened = f.engine().message();
    f.engine().reloadNames();
    // Events are processed so that any queued message from the relisting would have arrived before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.engine().message(), opened) << "told once a run";
}

// Files left out for their content vanish from the list no more silently than those left out
// for their size; with MIDI that cannot start, both reach the status line, the short MIDI text
// first.
TEST_F(SessionOperationsTest, FilesLeftOutForTheirContentAreToldBesideMidiThatCannotStart)
{
    // MIDI reports it cannot start, so its text joins the listing errors at start.
    f.base.midi.ready = false;
    f.make();
    f.store(Session(QStringLiteral("Kept"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    // Two unreadable files: one is cut off mid-object, and one holds NaN, which the JSON parser
    // refuses.
    f.write(QStringLiteral("broken.json"), "{\"name\": ");
    f.write(QStringLiteral("nan.json"), R"({"assignments": [{"muted": false, "videoPath": "a", "volume": NaN}], "loop": false, "name": "N", "version": 1})");

    f.engine().start();

    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Kept")});
    // The parts are joined with " · ". MIDI comes first, then each refused file, with broken.json
    // before nan.json.
    EXPECT_EQ(f.engine().message(),
              QStringLiteral("MIDI couldn’t start · lights won’t reach the lighting program · "
                             "Couldn’t list “broken.json”: it is not a valid session file (not valid JSON: line 1, column 10: unexpected end of the document). · "
                             "Couldn’t list “nan.json”: it is not a valid session file (not valid JSON: line 1, column 63: expected a value)."));

    // A file that turns bad later is told once, beside the outcome of the save that found it.
    f.write(QStringLiteral("later.json"), "[]");
    // The save relists the folder, finds later.json and appends its error to the save's own
    // outcome.
    f.engine().saveSession(QStringLiteral("Next"));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.engine().message(),
              QStringLiteral("Saved “Next” · 0 videos · Couldn’t list “later.json”: it is not a valid session file "
                             "(not a session document: the top level is not a JSON object)."));
    // Deleting relists again. later.json was already told, so only the delete is reported.
    f.engine().deleteSession(QStringLiteral("Next"));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.engine().message(), QStringLiteral("Deleted “Next”")) << "told once a run";
}

// ---- Deleting ---------------------------------------------------------------------------------

TEST_F(SessionOperationsTest, DeletingTheOpenSessionKeepsItsVideosUnnamed)
{
    f.make(Monitors::withExternals(1));
    f.add({QStringLiteral("a.mp4")});
    f.engine().saveSession(QStringLiteral("Gone"));
    // Saving under "Other" renames the open session, so "Gone" must be opened again before the
    // delete.
    f.engine().saveSession(QStringLiteral("Other"));
    f.engine().loadSession(QStringLiteral("Gone"));

    f.engine().deleteSession(QStringLiteral("Gone"));

    EXPECT_EQ(f.engine().message(), QStringLiteral("Deleted “Gone”"));
    // Deleting the open session leaves it unnamed but keeps its one video.
    EXPECT_EQ(f.engine().sessionName(), QString());
    EXPECT_EQ(f.engine().tracks().size(), 1);
    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Other")});
    EXPECT_EQ(lastSession(f), QStringLiteral("Gone")); // ignored at the next start
    // Now unnamed, the session cannot be saved in place, so the save-as sheet is raised.
    f.engine().saveCurrentOrAsk();
    EXPECT_TRUE(f.engine().showSaveAsSheet());

    // The file is already gone, so the second delete fails and the list stays as it was.
    f.engine().deleteSession(QStringLiteral("Gone"));
    EXPECT_TRUE(f.engine().message().startsWith(QStringLiteral("Couldn’t delete: "))) << f.engine().message().toStdString();
    EXPECT_EQ(f.engine().sessionNames(), QStringList{QStringLiteral("Other")});
}

TEST_F(SessionOperationsTest, DeletingAnotherSessionKeepsTheOpenName)
{
    f.make();
    f.engine().saveSession(QStringLiteral("One"));
    // Saving "Two" makes it the open session, so deleting "One" leaves that name in place.
    f.engine().saveSession(QStringLiteral("Two"));
    f.engine().deleteSession(QStringLiteral("One"));
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Two"));
}

// ---- New session, clearing --------------------------------------------------------------------

TEST_F(SessionOperationsTest, NewSessionSavesTheNamedOneThenOpensAnEmptyOneOfTheSameKind)
{
    f.make(Monitors::withExternals(2));
    Session list(QStringLiteral("List"), {}, false, std::nullopt, std::nullopt, std::nullopt);
    list.playlist = true;
    f.store(list);
    // Opens the stored playlist and then changes its videos, cues, a button name, loop and cue
    // recording. newSession must reset each of these.
    f.engine().loadSession(QStringLiteral("List"));
    f.add({QStringLiteral("a.mp4")});
    f.engine().setCues({{QUuid::createUuid(), 1, 1}});
    f.engine().setLightButtonName(1, QStringLiteral("Haze"));
    f.engine().setLoop(true);
    f.engine().setRecordCues(true);

    // The named playlist is stored first with its new video, as checked below, and then replaced
    // by an empty one of the same kind.
    f.engine().newSession();

    EXPECT_EQ(f.engine().message(), QStringLiteral("New playlist — add videos, then name it"));
    EXPECT_TRUE(f.engine().showSaveAsSheet());
    EXPECT_TRUE(f.engine().isPlaylist());
    EXPECT_TRUE(f.engine().tracks().isEmpty());
    EXPECT_TRUE(f.engine().cues().isEmpty());
    EXPECT_EQ(f.engine().lightButtons(), LightButtons::defaultNames());
    EXPECT_FALSE(f.engine().loop());
    EXPECT_FALSE(f.engine().recordCues());
    EXPECT_EQ(f.engine().sessionName(), QString());
    // A new playlist plays on both external monitors, whose titles are "Screen 2" and "Screen 3".
    EXPECT_EQ(f.engine().playlistScreens(),
              (QList<ScreenKey>{f.target(QStringLiteral("Screen 2")).key, f.target(QStringLiteral("Screen 3")).key}));
    // The new, unnamed session removes the lastSession setting.
    EXPECT_EQ(lastSession(f), QStringLiteral("<absent>"));
    // The playlist was stored with its new video first.
    EXPECT_EQ(f.engine().store().load(QStringLiteral("List"))->assignments.size(), 1);

    // After switching to shows, a new session is a show.
    f.engine().switchTab(false);
    f.engine().newSession();
    EXPECT_EQ(f.engine().message(), QStringLiteral("New show — add videos, then name it"));
    EXPECT_FALSE(f.engine().isPlaylist());
}

TEST_F(SessionOperationsTest, ANewPlaylistWithoutMonitorsPlaysOnThisComputer)
{
    f.make();
    f.engine().switchTab(true);
    f.engine().newSession();
    // With no external monitor, the new playlist's only screen is "This Computer".
    EXPECT_EQ(f.engine().playlistScreens(), QList<ScreenKey>{f.target(QStringLiteral("This Computer")).key});
}

TEST_F(SessionOperationsTest, ClearForTestEmptiesTheSessionQuietly)
{
    f.fillDemo({QStringLiteral("d1.mp4")});
    f.make(Monitors::withExternals(1));
    f.engine().loadDemo(false);
    f.engine().setMessage(QStringLiteral("before"));
    // Resets the session content without touching the status line, the demo flag or the
    // lastSession setting.
    f.engine().clearForTest();
    EXPECT_TRUE(f.engine().tracks().isEmpty());
    EXPECT_TRUE(f.engine().cues().isEmpty());
    EXPECT_EQ(f.engine().lightButtons(), LightButtons::defaultNames());
    EXPECT_EQ(f.engine().lightNotes(), LightButtons::defaultNotes());
    EXPECT_EQ(f.engine().sessionName(), QString());
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    EXPECT_TRUE(f.engine().isDemo());
    // The marker that loadDemo wrote is still the last session.
    EXPECT_EQ(lastSession(f), EngineSettings::demoShowMarker);
}

// ---- A failed save stops what would replace the session ---------------------------------------

class FailedSaveTest : public SessionOperationsTest {
protected:
    // A named show whose next save fails: a volume JSON cannot hold.
    void SetUp() override
    {
        f.fillDemo({QStringLiteral("d1.mp4")});
        f.make(Monitors::withExternals(1));
        tracks = f.add({QStringLiteral("a.mp4")});
        f.engine().saveSession(QStringLiteral("Kept"));
        // The stored bytes are kept, so each test can show the failed save left the file as it
        // was.
        stored = f.storedBytes(QStringLiteral("Kept"));
        tracks.at(0)->setVolume(std::numeric_limits<float>::quiet_NaN());
    }

    // The shared outcome of every FailedSave test: a "Couldn’t save" message, the same tracks and
    // name, no demo or playlist mode, no save-as sheet, and unchanged stored bytes.
    void expectUntouched()
    {
        EXPECT_TRUE(f.engine().message().startsWith(QStringLiteral("Couldn’t save: "))) << f.engine().message().toStdString();
        EXPECT_EQ(f.engine().tracks(), tracks);
        EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Kept"));
        EXPECT_FALSE(f.engine().isDemo());
        EXPECT_FALSE(f.engine().isPlaylist());
        EXPECT_FALSE(f.engine().showSaveAsSheet());
        EXPECT_EQ(f.storedBytes(QStringLiteral("Kept")), stored);
    }

    QList<VideoTrack *> tracks;
    QByteArray stored;
};

TEST_F(FailedSaveTest, SaveReportsAndKeepsEverything)
{
    f.engine().saveSession(QStringLiteral("Kept"));
    expectUntouched();
}

TEST_F(FailedSaveTest, NewSessionStops)
{
    // newSession would save first; that save fails, so nothing is replaced.
    f.engine().newSession();
    expectUntouched();
}

TEST_F(FailedSaveTest, SwitchingKindStops)
{
    // Switching to playlists saves the show first, and the failure keeps it in show mode.
    f.engine().switchTab(true);
    expectUntouched();
}

TEST_F(FailedSaveTest, OpeningTheDemoStops)
{
    f.engine().loadDemo(false);
    expectUntouched();
    // Loading the demo playlist by name goes the same way and is stopped too.
    f.engine().loadSession(QStringLiteral("Demo Playlist"));
    expectUntouched();
}

// ---- Switching between show and playlist -------------------------------------------------------

struct SwitchCase {
    // A label for the case, printed on failure.
    const char *what;
    // The kind to switch to: true for playlists.
    bool toPlaylist;
    const char *lastSetting; // "" : absent
    // Whether two playlists are stored besides the two shows.
    bool storePlaylists;
    const char *opened;      // the session name afterwards
};

void PrintTo(const SwitchCase &c, std::ostream *out) { *out << c.what; }

class SwitchTabTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTabTest, OpensTheLastTheFirstOrTheDemoOfTheOtherKind)
{
    const SwitchCase &c = GetParam();
    SessionFixture f;
    f.fillDemo({QStringLiteral("d1.mp4")});
    f.make();
    // Stores an empty session of either kind directly, bypassing saveSession.
    const auto store = [&f](const QString &name, bool playlist) {
        Session session(name, {}, false, std::nullopt, std::nullopt, std::nullopt);
        if (playlist)
            session.playlist = true;
        f.store(session);
    };
    store(QStringLiteral("Show A"), false);
    store(QStringLiteral("Show B"), false);
    if (c.storePlaylists) {
        store(QStringLiteral("List A"), true);
        store(QStringLiteral("List B"), true);
    }
    f.engine().reloadNames();
    // Each case starts in the other kind, since a switch to the same kind does nothing. It starts
    // in a stored show for playlist cases and in a demo for show cases.
    if (c.toPlaylist) {
        f.engine().loadSession(QStringLiteral("Show A"));
    } else {
        f.engine().loadDemo(true);
    }
    // The setting is written after the opening, because opening itself writes the per-kind
    // setting.
    const QString key = c.toPlaylist ? EngineSettings::lastPlaylistSession : EngineSettings::lastShowSession;
    // An empty lastSetting removes the key.
    if (*c.lastSetting)
        f.settings().setValue(key, QString::fromUtf8(c.lastSetting));
    else
        f.settings().remove(key);

    f.engine().switchTab(c.toPlaylist);

    EXPECT_EQ(f.engine().sessionName(), QString::fromUtf8(c.opened)) << c.what;
    EXPECT_EQ(f.engine().isPlaylist(), c.toPlaylist) << c.what;
}

// A last setting naming an existing playlist opens it. A deleted name, or the name of a show,
// falls back to the first playlist in list order. With no playlist stored, the demo opens. Either
// demo marker opens the demo of the kind asked for.
INSTANTIATE_TEST_SUITE_P(Table, SwitchTabTest, ::testing::Values(
    SwitchCase{"the last playlist", true, "List B", true, "List B"},
    SwitchCase{"a deleted last playlist: the first", true, "Deleted", true, "List A"},
    SwitchCase{"a show named as last playlist: the first", true, "Show B", true, "List A"},
    SwitchCase{"no setting: the first", true, "", true, "List A"},
    SwitchCase{"no playlist stored: the demo", true, "Deleted", false, "Demo Playlist"},
    SwitchCase{"either marker: the demo of the kind asked for", true, "__demo_show__", true, "Demo Playlist"},
    SwitchCase{"the last show", false, "Show B", true, "Show B"},
    SwitchCase{"the show demo marker", false, "__demo_show__", true, "Demo Show"},
    SwitchCase{"no setting: the first show", false, "", true, "Show A"}));

TEST_F(SessionOperationsTest, SwitchingSavesFirstAndToTheSameKindDoesNothing)
{
    f.fillDemo({QStringLiteral("d1.mp4")});
    f.make(Monitors::withExternals(1));
    f.engine().saveSession(QStringLiteral("Show"));
    f.add({QStringLiteral("a.mp4")});
    f.engine().setMessage(QStringLiteral("before"));

    // A switch to the kind already open neither saves nor changes the message, so the stored show
    // still has no videos.
    f.engine().switchTab(false);
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    EXPECT_TRUE(f.engine().store().load(QStringLiteral("Show"))->assignments.isEmpty());

    // Switching saves the show with its new video first. With no playlist stored, the demo
    // playlist then opens.
    f.engine().switchTab(true);
    EXPECT_EQ(f.engine().store().load(QStringLiteral("Show"))->assignments.size(), 1);
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Demo Playlist"));
    // The demo is not stored on the way back, and the show opens again.
    f.engine().switchTab(false);
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Show"));
    // Only "Show" is stored; the demo was not saved when leaving it.
    EXPECT_EQ(f.engine().store().names(), QStringList{QStringLiteral("Show")});
}

TEST_F(SessionOperationsTest, ASwitchWhoseOpeningFailsStaysInItsMode)
{
    f.make();
    Session list(QStringLiteral("List"), {}, false, std::nullopt, std::nullopt, std::nullopt);
    list.playlist = true;
    f.store(list);
    f.engine().reloadNames();
    // The file is removed after listing, so the switch picks "List" and then fails to open it.
    ASSERT_TRUE(QFile::remove(f.storedPath(QStringLiteral("List"))));
    f.engine().switchTab(true);
    // The failed opening leaves the engine in show mode.
    EXPECT_FALSE(f.engine().isPlaylist());
    EXPECT_TRUE(f.engine().message().startsWith(QStringLiteral("Couldn’t open “List”: ")));
}

} // namespace
