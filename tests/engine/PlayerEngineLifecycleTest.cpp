// Start-up, the tick with its cursor rule, and shutdown.
#include "EngineFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace {

// The cursor cases depend on this layout: (2000, 500) lands on the monitor to the right, while
// (100, 100) and (10, 10) land on this computer's screen.
class PlayerEngineLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This computer's screen at the origin, one monitor to its right.
        fixture.screens.setScreens({FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900),
                                    FakeScreenProvider::screen(7, QStringLiteral("Left"), 1440, 1920, 1080)});
    }

    PlayerEngine &engine() { return *fixture.engine; }

    // A shown, ready track: the master.
    VideoTrack *shownTrack(const QString &name, double duration)
    {
        // Events are processed before returning, so the engine has seen the ready state before the
        // caller asserts on its master.
        VideoTrack *track = fixture.addTrack(name);
        fixture.showOnScreen(track);
        EngineFixture::fake(track)->setReady(duration);
        processEvents();
        return track;
    }

    EngineFixture fixture;
};

TEST_F(PlayerEngineLifecycleTest, StartRunsTheTickThatFollowsTheMaster)
{
    fixture.make();
    engine().start();
    // Start-up reopens a session (the demo, with nothing saved); the tracks here replace it.
    engine().setTracks({});
    VideoTrack *shorter = shownTrack(QStringLiteral("a.mp4"), 10);
    VideoTrack *longer = shownTrack(QStringLiteral("b.mp4"), 20);
    // The master here is the longer track (20 s against 10 s), so the playhead has to reach 12.5
    // from b rather than 3 from a.
    ASSERT_EQ(engine().masterTrack(), longer);
    EngineFixture::fake(shorter)->setCurrentTime(3);
    EngineFixture::fake(longer)->setCurrentTime(12.5);

    // Only the tick timer moves the playhead here.
    EXPECT_TRUE(QTest::qWaitFor([this] { return engine().currentTime() == 12.5; }, 30000))
        << "playhead " << engine().currentTime();
    // Shutdown ends the test, so the timer that start() runs is not left going.
    engine().shutdown();
}

TEST_F(PlayerEngineLifecycleTest, StartStartsTheRemoteOnlyWhenSwitchedOnAndOnlyOnce)
{
    fixture.make();
    engine().start();
    EXPECT_EQ(fixture.remote.starts, 0);

    // A second fixture is needed because the remote switch has to be stored before make(); the
    // first engine, whose setting is absent, started no server.
    EngineFixture withRemote;
    withRemote.settings.setValue(EngineSettings::remoteEnabled, true);
    withRemote.settings.setValue(EngineSettings::remoteCode, QStringLiteral("4711"));
    PlayerEngine &other = withRemote.make();
    other.start();
    // The second start() must not start the server again, so the start count stays at 1.
    other.start();
    EXPECT_EQ(withRemote.remote.starts, 1);
    EXPECT_EQ(withRemote.remote.code, QStringLiteral("4711"));
}

TEST_F(PlayerEngineLifecycleTest, ARemoteThatCannotStartAtLaunchKeepsItsFailureUntilSwitchedOff)
{
    fixture.settings.setValue(EngineSettings::remoteEnabled, true);
    // The fake server reports this text as its failure when it is started.
    fixture.remote.startFailure = QStringLiteral("Phone remote couldn’t start (port 8090 busy?)");
    fixture.make();
    QSignalSpy changed(&engine(), &PlayerEngine::remoteFailureChanged);
    engine().start();
    EXPECT_TRUE(engine().remoteEnabled());
    EXPECT_EQ(engine().remoteFailure(), fixture.remote.startFailure);
    // Exactly one failure signal fires at launch, and the switch stays on even though the server
    // failed.
    EXPECT_EQ(changed.count(), 1);

    // Switching off clears the failure and sends the second signal. Switching on again with a
    // working fake leaves the failure empty, so no third signal follows.
    engine().setRemoteEnabled(false);
    EXPECT_EQ(engine().remoteFailure(), QString());
    fixture.remote.startFailure.clear();
    engine().setRemoteEnabled(true);
    EXPECT_EQ(engine().remoteFailure(), QString());
    EXPECT_EQ(changed.count(), 2);
    engine().shutdown();
}

TEST_F(PlayerEngineLifecycleTest, TickKeepsThePlayheadWhenTheMasterTimeIsNotFinite)
{
    fixture.make();
    VideoTrack *track = shownTrack(QStringLiteral("a.mp4"), 30);
    EngineFixture::fake(track)->setCurrentTime(7);
    // The first tick, with a finite time of 7, moves the playhead. The NaN and infinity ticks that
    // follow must leave it at 7.
    engine().tick();
    EXPECT_EQ(engine().currentTime(), 7);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EngineFixture::fake(track)->setCurrentTime(bad);
        engine().tick();
        EXPECT_EQ(engine().currentTime(), 7);
    }
    // Without a window the track is not shown and there is no master.
    track->closeDisplay();
    // Even a valid time of 9 is ignored once the track has no window.
    EngineFixture::fake(track)->setCurrentTime(9);
    engine().tick();
    EXPECT_EQ(engine().currentTime(), 7);
}

// Each row gives the inputs live, window, pointer and preview. noScreens empties the screen list
// before make(), and hidden is the expected result.
struct CursorCase {
    const char *what;
    bool live;
    bool window;
    QPoint pointer;
    bool preview;
    bool noScreens;
    bool hidden;
};

void PrintTo(const CursorCase &c, std::ostream *out) { *out << c.what; }

class CursorRuleTest : public PlayerEngineLifecycleTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorRuleTest, HidesOnlyWhileLiveWithAWindowAndThePointerOnAMonitor)
{
    const CursorCase &c = GetParam();
    // The screens are cleared before make(), so the engine is built with no screen at all.
    if (c.noScreens)
        fixture.screens.setScreens({});
    fixture.make();
    VideoTrack *track = fixture.addTrack(QStringLiteral("a.mp4"));
    if (c.window)
        fixture.showOnScreen(track);
    engine().setScreensLive(c.live);
    engine().setPreviewMode(c.preview);
    fixture.cursor.at = c.pointer;
    engine().tick();
    EXPECT_EQ(fixture.cursor.hidden(), c.hidden) << c.what;
    // A single tick may hide the cursor at most once.
    EXPECT_LE(fixture.cursor.hides, 1) << c.what;
}

// Only the first row meets every condition. Each of the other rows breaks exactly one of them: the
// pointer position, live, window, preview or screens.
INSTANTIATE_TEST_SUITE_P(Table, CursorRuleTest, ::testing::Values(
    CursorCase{"all four hold", true, true, QPoint(2000, 500), false, false, true},
    CursorCase{"pointer on this computer", true, true, QPoint(100, 100), false, false, false},
    CursorCase{"released", false, true, QPoint(2000, 500), false, false, false},
    CursorCase{"no window", true, false, QPoint(2000, 500), false, false, false},
    CursorCase{"preview mode", true, true, QPoint(2000, 500), true, false, false},
    CursorCase{"no screens", true, true, QPoint(2000, 500), false, true, false}));

// Two ticks at each position show that a repeated tick in the same state neither hides nor unhides
// again, so three rounds end at 3 hides and 3 unhides.
TEST_F(PlayerEngineLifecycleTest, CursorRequestsStayBalanced)
{
    fixture.make();
    fixture.showOnScreen(fixture.addTrack(QStringLiteral("a.mp4")));
    engine().setScreensLive(true);
    for (int round = 0; round < 3; ++round) {
        fixture.cursor.at = QPoint(2000, 500);
        engine().tick();
        engine().tick();
        EXPECT_TRUE(fixture.cursor.hidden());
        fixture.cursor.at = QPoint(10, 10);
        engine().tick();
        engine().tick();
        EXPECT_FALSE(fixture.cursor.hidden());
    }
    EXPECT_EQ(fixture.cursor.hides, 3);
    EXPECT_EQ(fixture.cursor.unhides, 3);
}

TEST_F(PlayerEngineLifecycleTest, ShutdownStopsEveryPlayerClosesEveryWindowAndShowsTheCursor)
{
    fixture.make();
    VideoTrack *a = shownTrack(QStringLiteral("a.mp4"), 10);
    VideoTrack *b = fixture.addTrack(QStringLiteral("b.mp4"));
    // Each QPointer becomes null when its fake player is deleted, which shows that shutdown
    // destroys the players instead of only stopping them.
    QPointer<FakeMediaPlayer> playerA = EngineFixture::fake(a);
    QPointer<FakeMediaPlayer> playerB = EngineFixture::fake(b);
    playerA->play();
    engine().setIsPlaying(true);
    engine().setScreensLive(true);
    fixture.cursor.at = QPoint(2000, 500);
    engine().tick();
    ASSERT_TRUE(fixture.cursor.hidden());

    engine().shutdown();
    EXPECT_FALSE(engine().isPlaying());
    // Shutdown keeps the track list in its order but leaves each track without a player or a
    // display.
    EXPECT_EQ(engine().tracks(), (QList<VideoTrack *>{a, b}));
    for (VideoTrack *t : engine().tracks()) {
        EXPECT_EQ(t->player(), nullptr);
        EXPECT_EQ(t->display(), nullptr);
    }
    EXPECT_TRUE(playerA.isNull());
    EXPECT_TRUE(playerB.isNull());
    // No fake window is left alive, including those of tracks that never played.
    EXPECT_TRUE(fixture.displays.log->alive.isEmpty());
    EXPECT_FALSE(fixture.cursor.hidden());
}

} // namespace
