// The built-in demos: what the demo show and the demo playlist hold, where their videos go,
// their settings markers, one more demo screen, and the demo videos the build makes.
#include "DemoFolder.h"
#include "GstPlayerFactory.h"
#include "LightButtons.h"
#include "SessionFixture.h"
#include "SettingsRead.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Reads a setting as a string; a missing key comes back as the text <absent>, so a test can assert
// that a marker was never written with the same string comparison.
QString setting(const SessionFixture &f, const QString &key)
{
    return Settings::readString(f.base.settings, key).value_or(QStringLiteral("<absent>"));
}

// Each track's resolved title, the screen or window it plays on, which reads none for a track
// without a target.
QStringList titlesOf(const QList<VideoTrack *> &tracks)
{
    QStringList titles;
    for (const VideoTrack *track : tracks)
        titles.append(SessionFixture::resolvedTitle(track));
    return titles;
}

// Six demo file names in the order a name sort gives them; placement tests take the first few with
// mid() to leave fewer videos in the folder.
const QStringList sixVideos{QStringLiteral("Demo 1 Red.mp4"),    QStringLiteral("Demo 2 Blue.mp4"),
                            QStringLiteral("Demo 3 Green.mp4"),  QStringLiteral("Demo 4 Orange.mp4"),
                            QStringLiteral("Demo 5 Purple.mp4"), QStringLiteral("Demo 6 Teal.mp4")};

// Each test gets its own session fixture; tests place demo files with fillDemo before make()
// builds the engine.
class DemoTest : public ::testing::Test {
protected:
    SessionFixture f;
};

TEST_F(DemoTest, TheDemoShowHoldsItsButtonsCuesAndMarkers)
{
    f.fillDemo(sixVideos);
    f.make(Monitors::withExternals(2));
    // Recording is switched on here to show that opening the demo turns it off.
    f.engine().setRecordCues(true);

    // loadDemo(false) opens the demo show; loadDemo(true) opens the demo playlist.
    f.engine().loadDemo(false);

    EXPECT_EQ(f.engine().message(), QStringLiteral("Demo show — press Go Live, then Play. 3 videos in sync, light cues "
                                                   "on the timeline (Advanced)."));
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Demo Show"));
    EXPECT_TRUE(f.engine().isDemo());
    EXPECT_FALSE(f.engine().isPlaylist());
    EXPECT_TRUE(f.engine().loop());
    EXPECT_FALSE(f.engine().recordCues());
    EXPECT_FALSE(f.engine().previewMode());
    // Three videos at least; the first two on the two monitors.
    EXPECT_EQ(SessionFixture::fileNames(f.engine().tracks()),
              (QStringList{"Demo 1 Red.mp4", "Demo 2 Blue.mp4", "Demo 3 Green.mp4"}));
    // With two external monitors the first two videos go to Screen 2 and Screen 3; the third has
    // no target and resolves to none.
    EXPECT_EQ(titlesOf(f.engine().tracks()), (QStringList{"Screen 2", "Screen 3", "none"}));
    EXPECT_EQ(f.engine().tracks().at(1)->showTarget(), f.target(QStringLiteral("Screen 3")).key);
    EXPECT_FALSE(f.engine().tracks().at(2)->target());
    EXPECT_TRUE(f.engine().playlistScreens().isEmpty());

    // The demo renames the first three buttons and leaves the rest at their defaults.
    QStringList names = LightButtons::defaultNames();
    names[0] = QStringLiteral("Stage ON");
    names[1] = QStringLiteral("Stage OFF");
    names[2] = QStringLiteral("Spot");
    EXPECT_EQ(f.engine().lightButtons(), names);
    QList<qint64> notes = LightButtons::defaultNotes();
    // Only the second button's note differs from the defaults, set to 60.
    notes[1] = 60;
    EXPECT_EQ(f.engine().lightNotes(), notes);
    ASSERT_EQ(f.engine().cues().size(), 4);
    // Each pair is a cue time in seconds and its button; button 3 is cued twice, at 6 and at 10.
    const QList<std::pair<double, qint64>> expected{{2.0, 1}, {6.0, 3}, {10.0, 3}, {15.0, 2}};
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_EQ(f.engine().cues().at(i).time, expected.at(i).first);
        EXPECT_EQ(f.engine().cues().at(i).button, expected.at(i).second);
        EXPECT_FALSE(f.engine().cues().at(i).id.isNull());
    }
    EXPECT_NE(f.engine().cues().at(0).id, f.engine().cues().at(1).id);

    // The demo is remembered by its marker in both the general and the show last-session settings,
    // while the session store stays empty.
    EXPECT_EQ(setting(f, EngineSettings::lastSession), QStringLiteral("__demo_show__"));
    EXPECT_EQ(setting(f, EngineSettings::lastShowSession), QStringLiteral("__demo_show__"));
    EXPECT_EQ(setting(f, EngineSettings::lastPlaylistSession), QStringLiteral("<absent>"));
    EXPECT_TRUE(f.engine().store().names().isEmpty());
}

TEST_F(DemoTest, EachOpeningBuildsTheDemoAfresh)
{
    f.fillDemo(sixVideos);
    f.make(Monitors::withExternals(1));
    f.engine().loadDemo(false);
    // The first cue's id is kept to show that the rebuilt demo makes new cues rather than
    // restoring these.
    const QUuid firstCue = f.engine().cues().at(0).id;
    f.engine().clearCues();
    f.engine().removeTrack(f.engine().tracks().at(0));
    // Loading the name Demo Show rebuilds the demo, so the removed track and the cleared cues come
    // back.
    f.engine().loadSession(QStringLiteral("Demo Show"));
    EXPECT_EQ(f.engine().tracks().size(), 3);
    ASSERT_EQ(f.engine().cues().size(), 4);
    EXPECT_NE(f.engine().cues().at(0).id, firstCue);
}

// One placement case: how many external monitors, how many of the six demo videos the folder
// holds, and the expected resolved titles joined by commas.
struct PlacementCase {
    const char *what;
    int externals;
    int demoVideos;
    const char *titles;
};

void PrintTo(const PlacementCase &c, std::ostream *out) { *out << c.what; }

class DemoShowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(DemoShowPlacementTest, TakesOneVideoPerMonitorAndAtLeastThree)
{
    const PlacementCase &c = GetParam();
    SessionFixture f;
    // mid(0, n) keeps the first n names, so the folder holds Demo 1 up to Demo n.
    f.fillDemo(sixVideos.mid(0, c.demoVideos));
    f.make(Monitors::withExternals(c.externals));
    f.engine().loadDemo(false);
    EXPECT_EQ(titlesOf(f.engine().tracks()).join(QLatin1Char(',')), QString::fromUtf8(c.titles)) << c.what;
}

// The show takes one video per monitor but never fewer than three, limited by the videos present:
// one monitor still gives three, five monitors with three videos give three, and no monitor falls
// back to preview windows.
INSTANTIATE_TEST_SUITE_P(Table, DemoShowPlacementTest, ::testing::Values(
    PlacementCase{"one monitor: three videos, two waiting", 1, 6, "Screen 2,none,none"},
    PlacementCase{"five monitors, three videos in the folder", 5, 3, "Screen 2,Screen 3,Screen 4"},
    PlacementCase{"four monitors: four videos", 4, 6, "Screen 2,Screen 3,Screen 4,Screen 5"},
    PlacementCase{"no monitor: the preview windows", 0, 6, "Window 1,Window 2,Window 3"}));

TEST_F(DemoTest, WithoutMonitorsTheDemoShowTurnsOnPreviewUntilASessionOpens)
{
    f.fillDemo(sixVideos);
    // make() with no argument gives no external monitor, so the demo show turns preview on and
    // starts at Window 1.
    f.make();
    f.engine().loadDemo(false);
    EXPECT_TRUE(f.engine().previewMode());
    EXPECT_EQ(f.engine().tracks().at(0)->target(), f.target(QStringLiteral("Window 1")).key);

    // Another demo keeps the preview it turned on; a stored session turns it off.
    f.engine().loadDemo(true);
    EXPECT_TRUE(f.engine().previewMode());
    // A stored session named S with no assignments; loading it is enough to turn preview off.
    f.store(Session(QStringLiteral("S"), {}, false, std::nullopt, std::nullopt, std::nullopt));
    f.engine().loadSession(QStringLiteral("S"));
    EXPECT_FALSE(f.engine().previewMode());
}

TEST_F(DemoTest, TheDemoPlaylistPlaysThreeVideosOnEveryMonitor)
{
    f.fillDemo(sixVideos);
    f.make(Monitors::withExternals(2));
    // The playlist puts no show target on any track; instead the playlist screens list both
    // monitors, and the first track resolves to Screen 2 with one more resolved screen beside it.
    f.engine().loadDemo(true);
    EXPECT_EQ(f.engine().message(),
              QStringLiteral("Demo playlist — click a video or press Next. Save as New to keep your own copy."));
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Demo Playlist"));
    EXPECT_TRUE(f.engine().isPlaylist());
    EXPECT_TRUE(f.engine().isDemo());
    EXPECT_TRUE(f.engine().loop());
    EXPECT_EQ(f.engine().tracks().size(), 3);
    for (const VideoTrack *track : f.engine().tracks())
        EXPECT_FALSE(track->showTarget());
    EXPECT_EQ(f.engine().playlistScreens(),
              (QList<ScreenKey>{f.target(QStringLiteral("Screen 2")).key, f.target(QStringLiteral("Screen 3")).key}));
    EXPECT_EQ(titlesOf(f.engine().tracks()), (QStringList{"Screen 2", "none", "none"}));
    EXPECT_EQ(f.engine().tracks().at(0)->extraResolved().size(), 1);
    // Unlike the show, the playlist keeps the default light buttons and notes and has no cues.
    EXPECT_EQ(f.engine().lightButtons(), LightButtons::defaultNames());
    EXPECT_EQ(f.engine().lightNotes(), LightButtons::defaultNotes());
    EXPECT_TRUE(f.engine().cues().isEmpty());
    // The playlist marker goes to the general and playlist settings and leaves the show setting
    // unwritten.
    EXPECT_EQ(setting(f, EngineSettings::lastSession), QStringLiteral("__demo_playlist__"));
    EXPECT_EQ(setting(f, EngineSettings::lastPlaylistSession), QStringLiteral("__demo_playlist__"));
    EXPECT_EQ(setting(f, EngineSettings::lastShowSession), QStringLiteral("<absent>"));
}

TEST_F(DemoTest, TheDemoPlaylistWithoutMonitorsPlaysOnThisComputer)
{
    f.fillDemo(sixVideos);
    f.make();
    f.engine().loadDemo(true);
    // With no monitor the playlist does not turn preview on; it plays on This Computer.
    EXPECT_FALSE(f.engine().previewMode());
    EXPECT_EQ(f.engine().playlistScreens(), QList<ScreenKey>{f.target(QStringLiteral("This Computer")).key});
    EXPECT_EQ(SessionFixture::resolvedTitle(f.engine().tracks().at(0)), QStringLiteral("This Computer"));
}

TEST_F(DemoTest, VideosAreTakenInNameOrderAndOtherFilesSkipped)
{
    // Three clips named to test numeric order, a text file, a hidden video and, below, a
    // sub-folder; the text file and the folder are not taken.
    f.fillDemo({QStringLiteral("clip 10.mov"), QStringLiteral("clip 2.mov"), QStringLiteral("Clip 1.mov"),
                QStringLiteral("notes.txt"), QStringLiteral(".hidden.mp4")});
    QDir(f.demoFolder.path()).mkdir(QStringLiteral("folder"));
    f.make();
    f.engine().loadDemo(true);
    // The playlist takes three of the four videos; the first call adds the fourth and the second
    // finds none left, which sets the message checked below.
    f.engine().addDemoScreen();
    f.engine().addDemoScreen();
    EXPECT_EQ(f.engine().message(), QStringLiteral("All demo screens are in use — add your own video with Ctrl+O"));
    QStringList names = SessionFixture::fileNames(f.engine().tracks());
    // Hidden entries are listed too.
    EXPECT_EQ(names.removeAll(QStringLiteral(".hidden.mp4")), 1);
    // clip 2 comes before clip 10, so the numbers in the names compare by value.
    EXPECT_EQ(names, (QStringList{"Clip 1.mov", "clip 2.mov", "clip 10.mov"}));
}

TEST_F(DemoTest, OpeningADemoStoresTheNamedSessionButNotAnotherDemo)
{
    f.fillDemo(sixVideos);
    f.make(Monitors::withExternals(1));
    // Mine is saved empty and a video is added afterwards, so the stored copy holds one assignment
    // only if opening the demo saves the current session first.
    f.engine().saveSession(QStringLiteral("Mine"));
    f.add({QStringLiteral("a.mp4")});
    f.engine().loadDemo(false);
    EXPECT_EQ(f.engine().store().load(QStringLiteral("Mine"))->assignments.size(), 1);

    // Moving from one demo to the other stores nothing, and the show marker stays as the last
    // show.
    f.engine().loadDemo(true);
    EXPECT_EQ(f.engine().store().names(), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(setting(f, EngineSettings::lastShowSession), QStringLiteral("__demo_show__"));
}

TEST_F(DemoTest, SavingAnOpenDemo)
{
    f.fillDemo(sixVideos);
    f.make(Monitors::withExternals(1));
    f.engine().loadDemo(false);
    f.engine().setMessage(QStringLiteral("before"));

    // Saving under the open demo's name or the other demo's exact name is ignored without a
    // message; saveCurrentOrAsk also does nothing and opens no save-as sheet.
    f.engine().saveSession(QStringLiteral("Demo Show"));
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    f.engine().saveSession(QStringLiteral("Demo Playlist")); // the other demo's exact name: also nothing
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    f.engine().saveCurrentOrAsk();
    EXPECT_EQ(f.engine().message(), QStringLiteral("before"));
    EXPECT_FALSE(f.engine().showSaveAsSheet());
    // A name that matches a demo in other letter case is refused with a message, and the store
    // stays empty.
    f.engine().saveSession(QStringLiteral("demo show"));
    EXPECT_EQ(f.engine().message(), QStringLiteral("“demo show” is the name of the built-in demo — choose another name"));
    EXPECT_TRUE(f.engine().store().names().isEmpty());

    // Any other name stores a copy with the three videos, four cues, renamed buttons and loop, and
    // the session stops being a demo.
    f.engine().saveSession(QStringLiteral("My Copy"));
    EXPECT_EQ(f.engine().message(), QStringLiteral("Saved “My Copy” · 3 videos"));
    EXPECT_FALSE(f.engine().isDemo());
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("My Copy"));
    const Result<Session> copy = f.engine().store().load(QStringLiteral("My Copy"));
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->assignments.size(), 3);
    EXPECT_EQ(copy->cues->size(), 4);
    EXPECT_EQ(copy->lightButtons->at(0), QStringLiteral("Stage ON"));
    EXPECT_TRUE(copy->loop);
}

TEST_F(DemoTest, ANewSessionFromTheDemoStaysADemoUntilSaved)
{
    f.fillDemo(sixVideos);
    f.make(Monitors::withExternals(1));
    f.engine().loadDemo(false);
    // A new session started from a demo keeps the demo flag and has no name, so nothing is stored.
    f.engine().newSession();
    EXPECT_TRUE(f.engine().isDemo());
    EXPECT_EQ(f.engine().sessionName(), QString());
    EXPECT_TRUE(f.engine().store().names().isEmpty());
    EXPECT_EQ(f.engine().message(), QStringLiteral("New show — add videos, then name it"));
}

TEST_F(DemoTest, AnEmptyDemoFolderClearsTheSessionAndWritesNoMarker)
{
    // No fillDemo here, so the demo folder holds no videos.
    f.make(Monitors::withExternals(1));
    f.add({QStringLiteral("a.mp4")});
    f.engine().saveSession(QStringLiteral("Mine"));
    f.engine().loadSession(QStringLiteral("Mine"));
    // Opening a demo then clears the session instead: no tracks, no name, not a demo; the general
    // last-session setting ends absent while the show setting keeps Mine.
    f.engine().loadDemo(false);
    EXPECT_EQ(f.engine().message(), QStringLiteral("Demo videos are missing in this copy of the app"));
    EXPECT_TRUE(f.engine().tracks().isEmpty());
    EXPECT_FALSE(f.engine().isDemo());
    EXPECT_EQ(f.engine().sessionName(), QString());
    EXPECT_EQ(setting(f, EngineSettings::lastSession), QStringLiteral("<absent>"));
    EXPECT_EQ(setting(f, EngineSettings::lastShowSession), QStringLiteral("Mine"));
}

// ---- One more demo screen -----------------------------------------------------------------------

TEST_F(DemoTest, AnotherDemoScreenOpensAnotherPreviewWindow)
{
    f.fillDemo(sixVideos);
    f.make();
    f.engine().loadDemo(false); // preview on, three windows used by three videos
    ASSERT_EQ(f.engine().previewCount(), 3);

    // One more demo screen takes the next unused demo video and opens a fourth preview window for
    // it.
    f.engine().addDemoScreen();
    EXPECT_EQ(f.engine().previewCount(), 4);
    EXPECT_EQ(f.engine().tracks().last()->fileName(), QStringLiteral("Demo 4 Orange.mp4"));
    EXPECT_EQ(SessionFixture::resolvedTitle(f.engine().tracks().last()), QStringLiteral("Window 4"));
    EXPECT_EQ(f.engine().message(), QStringLiteral("Added 1 video"));

    f.engine().addDemoScreen();
    f.engine().addDemoScreen();
    EXPECT_EQ(f.engine().previewCount(), 6);
    // The operator's own video gets no new window and resolves to none.
    f.add({QStringLiteral("own.mp4")});
    EXPECT_EQ(f.engine().previewCount(), 6);
    EXPECT_EQ(SessionFixture::resolvedTitle(f.engine().tracks().last()), QStringLiteral("none"));

    // Six demo videos and one own video are in place, so this call adds nothing.
    f.engine().addDemoScreen();
    EXPECT_EQ(f.engine().message(), QStringLiteral("All demo screens are in use — add your own video with Ctrl+O"));
    EXPECT_EQ(f.engine().tracks().size(), 7);
}

TEST_F(DemoTest, AnotherDemoScreenSkipsNamesInUseAndLeavesAPlaylistsWindowsAlone)
{
    f.fillDemo(sixVideos);
    f.make();
    // Preview is on before switching to the playlist tab, which here opens the demo playlist.
    f.engine().setPreviewMode(true);
    f.engine().switchTab(true);
    ASSERT_EQ(f.engine().sessionName(), QStringLiteral("Demo Playlist"));
    // The operator's own video that happens to carry the fourth demo video's name.
    f.add({QStringLiteral("Demo 4 Orange.mp4")});
    // A track named Demo 4 Orange.mp4 is already present, so the next demo video taken is Demo 5,
    // and a playlist's preview windows stay at three.
    f.engine().addDemoScreen();
    EXPECT_EQ(f.engine().tracks().last()->fileName(), QStringLiteral("Demo 5 Purple.mp4"));
    EXPECT_EQ(f.engine().previewCount(), 3);
    // Three playlist videos, the own video and the added demo video.
    EXPECT_EQ(f.engine().tracks().size(), 5);
}

// ---- Start-up reopens the demos -----------------------------------------------------------------

TEST_F(DemoTest, StartReopensTheDemoNamedByTheMarker)
{
    f.fillDemo(sixVideos);
    // The marker is written before make(), so start() finds it and reopens the demo playlist.
    f.settings().setValue(EngineSettings::lastSession, EngineSettings::demoPlaylistMarker);
    f.make(Monitors::withExternals(1));
    f.engine().start();
    EXPECT_EQ(f.engine().sessionName(), QStringLiteral("Demo Playlist"));
    EXPECT_EQ(f.engine().tracks().size(), 3);
    f.engine().shutdown();
}

// ---- The demo videos the build makes --------------------------------------------------------------

#ifdef VANTELO_BUILT_DEMO_DIR
TEST(BuiltDemoVideosTest, SixColouredVideosOfTwentySecondsPlay)
{
    testApplication();
    QDir folder(QStringLiteral(VANTELO_BUILT_DEMO_DIR));
    // Only .mp4 files, sorted by name; at least six must exist in the built folder.
    const QStringList videos = folder.entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    ASSERT_GE(videos.size(), 6) << folder.path().toStdString();

    GstPlayerFactory factory(GstPlayer::AudioOutput::none);
    for (const QString &name : videos) {
        std::unique_ptr<MediaPlayer> player = factory.create(folder.filePath(name));
        QElapsedTimer waited;
        waited.start();
        // Each player is polled every 20 ms until its status leaves unknown or 20 s pass, then
        // must be ready, at least 19.9 s long and 640 by 360.
        while (player->status() == MediaPlayer::Status::unknown && waited.elapsed() < 20000)
            QTest::qWait(20);
        EXPECT_EQ(player->status(), MediaPlayer::Status::ready) << name.toStdString();
        EXPECT_GE(player->duration(), 19.9) << name.toStdString();
        EXPECT_EQ(player->presentationSize(), QSize(640, 360)) << name.toStdString();
    }

    // The program finds them beside itself, or where the environment says.
    qputenv(DemoFolder::overrideVariable, folder.path().toLocal8Bit());
    // With the override variable set, locate() returns that folder; once it is unset, the result
    // is a Demo folder beside the executable.
    EXPECT_EQ(DemoFolder::locate(), folder.path());
    qunsetenv(DemoFolder::overrideVariable);
    EXPECT_EQ(DemoFolder::locate(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Demo")));
}
#endif

} // namespace
