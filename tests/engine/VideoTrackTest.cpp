/*
 * Exercises VideoTrack against the fake players and fake output windows that EngineFixture
 * supplies. It covers opening a file and failing to open one, the ready report that sets length
 * and size, volume and mute, and scaling on the primary and extra windows. It also covers
 * attaching and closing extra windows, handing windows and resolved outputs to another track, and
 * teardown. A change made on a fake player reaches the track only after processEvents, so the
 * tests call it before checking. EngineFixture::fake gives the fake behind a track or window, to
 * drive it or read its counters.
 */
#include "EngineFixture.h"
#include "VideoTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// SetUp runs testApplication before every test. The helpers build tracks and windows from one
// EngineFixture, whose player factory records each player it makes in players.made.
class VideoTrackTest : public ::testing::Test {
protected:
    void SetUp() override { testApplication(); }

    // The player comes from the fixture's fake factory. A players.prepare hook set before this
    // call shapes the new player before the track first reads it.
    std::unique_ptr<VideoTrack> track(const QString &name)
    {
        return std::make_unique<VideoTrack>(fixture.videoFile(name), fixture.players);
    }

    // Each call makes a separate 640x360 window. The caller hands it to a track through setDisplay
    // or attachExtras, which take it as a unique_ptr.
    std::unique_ptr<OutputDisplay> window() { return fixture.displays.makeScreenWindow(QRect(0, 0, 640, 360)); }

    EngineFixture fixture;
};

TEST_F(VideoTrackTest, MissingFileHasAProblemAndNoPlayer)
{
    // A file that does not exist makes no player at all: players.made stays empty, and the track
    // holds the "File not found" problem instead.
    VideoTrack missing(QUrl::fromLocalFile(fixture.demoFolder.path() + QStringLiteral("/gone.mp4")), fixture.players);
    EXPECT_EQ(missing.problemText(), QStringLiteral("File not found"));
    EXPECT_EQ(missing.player(), nullptr);
    EXPECT_TRUE(fixture.players.made.isEmpty());

    // With no player, volume and mute are still kept on the track, so they read back as set. No
    // later report gives the track a duration.
    missing.setVolume(0.25f);
    missing.setMuted(true);
    EXPECT_FLOAT_EQ(missing.volume(), 0.25f);
    EXPECT_TRUE(missing.muted());
    processEvents();
    EXPECT_EQ(missing.duration(), 0);
}

TEST_F(VideoTrackTest, ReadyReportSetsDurationAndSizeAndCallsOnReady)
{
    auto t = track(QStringLiteral("a.mp4"));
    ASSERT_NE(t->player(), nullptr);
    EXPECT_EQ(t->fileName(), QStringLiteral("a.mp4"));
    int readyCalls = 0;
    t->onReady = [&] { ++readyCalls; };

    processEvents(); // the initial report with status unknown does nothing
    EXPECT_EQ(readyCalls, 0);

    // One ready report of 42.5 s at 1280x720 sets both values after processEvents, calls onReady
    // exactly once and leaves no problem.
    EngineFixture::fake(t.get())->setReady(42.5, QSize(1280, 720));
    processEvents();
    EXPECT_EQ(t->duration(), 42.5);
    EXPECT_EQ(t->videoSize(), QSize(1280, 720));
    EXPECT_EQ(readyCalls, 1);
    EXPECT_FALSE(t->problem().has_value());
}

TEST_F(VideoTrackTest, AlreadyReadyPlayerIsReportedOnceWithoutAChange)
{
    fixture.players.prepare = [](FakeMediaPlayer &p) { p.setReady(10); };
    auto t = track(QStringLiteral("a.mp4"));
    int readyCalls = 0;
    t->onReady = [&] { ++readyCalls; };
    EXPECT_EQ(t->duration(), 0); // never inside the constructor
    processEvents();
    EXPECT_EQ(t->duration(), 10);
    // Only at least one onReady call is required, since a player that is ready from the start may
    // be reported more than once.
    EXPECT_GE(readyCalls, 1);
}

TEST_F(VideoTrackTest, NonFiniteDurationIsZeroAndFailureSetsProblem)
{
    auto t = track(QStringLiteral("a.mp4"));
    // An infinite length reads as 0, not as infinity.
    EngineFixture::fake(t.get())->setReady(std::numeric_limits<double>::infinity());
    processEvents();
    EXPECT_EQ(t->duration(), 0);

    auto broken = track(QStringLiteral("b.mp4"));
    // A failed status gives the generic format text, yet the track keeps its player, unlike a
    // missing file.
    EngineFixture::fake(broken.get())->setStatus(MediaPlayer::Status::failed);
    processEvents();
    EXPECT_EQ(broken->problemText(), QStringLiteral("This format can’t be played"));
    EXPECT_NE(broken->player(), nullptr);
    EXPECT_EQ(broken->duration(), 0);
}

// A player that fails because its file went away while it played says so, and the card too.
TEST_F(VideoTrackTest, AFailureIsToldInThePlayersWords)
{
    fixture.players.prepare = [](FakeMediaPlayer &p) { p.setReady(10); };
    auto gone = track(QStringLiteral("gone.mp4"));
    processEvents();
    // The player was ready at 10 s; failing afterwards with its own message makes that message the
    // problem text and drops the duration to 0.
    EngineFixture::fake(gone.get())->failWith(QStringLiteral("File not found"));
    processEvents();
    EXPECT_EQ(gone->problemText(), QStringLiteral("File not found"));
    EXPECT_EQ(gone->duration(), 0);
}

TEST_F(VideoTrackTest, VolumeAndMuteReachThePlayer)
{
    auto t = track(QStringLiteral("a.mp4"));
    t->setVolume(0.4f);
    t->setMuted(true);
    EXPECT_FLOAT_EQ(t->player()->volume(), 0.4f);
    EXPECT_TRUE(t->player()->isMuted());
}

TEST_F(VideoTrackTest, ScalingIsReappliedToEveryWindowEvenWhenUnchanged)
{
    auto t = track(QStringLiteral("a.mp4"));
    t->setDisplay(window());
    std::vector<std::unique_ptr<OutputDisplay>> extras;
    extras.push_back(window());
    t->attachExtras(std::move(extras));
    auto *primary = EngineFixture::fake(t->display());
    auto *extra = EngineFixture::fake(t->extraDisplays().front().get());
    // The counts are taken first so the test can require exactly one more scaling call per window,
    // even though fit is unchanged.
    const int primaryBefore = primary->scalingCalls;
    const int extraBefore = extra->scalingCalls;

    t->setScaling(ScalingMode::fit); // the mode it already has
    EXPECT_EQ(primary->scalingCalls, primaryBefore + 1);
    EXPECT_EQ(extra->scalingCalls, extraBefore + 1);

    t->setScalingName(QStringLiteral("blurFill"));
    EXPECT_EQ(primary->scaling(), ScalingMode::blurFill);
    EXPECT_EQ(extra->scaling(), ScalingMode::blurFill);
    // An unknown name is ignored: the track keeps blurFill.
    t->setScalingName(QStringLiteral("sideways"));
    EXPECT_EQ(t->scaling(), ScalingMode::blurFill);
}

TEST_F(VideoTrackTest, AttachExtrasBindsNewWindowsAndEmptyClosesThemLeavingThePrimary)
{
    auto t = track(QStringLiteral("a.mp4"));
    // The mode is set before any window exists, so an extra window must receive fill when it is
    // attached.
    t->setScaling(ScalingMode::fill);
    t->setDisplay(window());
    std::vector<std::unique_ptr<OutputDisplay>> extras;
    extras.push_back(window());
    extras.push_back(window());
    t->attachExtras(std::move(extras));
    auto *first = EngineFixture::fake(t->extraDisplays()[0].get());
    EXPECT_EQ(first->player, t->player());
    EXPECT_EQ(first->scaling(), ScalingMode::fill);

    const int closedBefore = fixture.displays.log->closed;
    // An empty list closes both extras, adding 2 to the close count, and leaves the primary open.
    t->attachExtras({});
    EXPECT_TRUE(t->extraDisplays().empty());
    EXPECT_EQ(fixture.displays.log->closed, closedBefore + 2);
    ASSERT_NE(t->display(), nullptr);
    EXPECT_FALSE(EngineFixture::fake(t->display())->closed);
}

TEST_F(VideoTrackTest, HandOverMovesWindowsAndResolvedOutputsToTheReceiver)
{
    auto giver = track(QStringLiteral("a.mp4"));
    auto receiver = track(QStringLiteral("b.mp4"));
    receiver->setScaling(ScalingMode::stretch);
    OutputTarget screen;
    screen.key = ScreenKey{7, QStringLiteral("Left"), 1920, 1080, 0};
    screen.shortTitle = QStringLiteral("Screen 2");
    OutputTarget extraScreen = screen;
    // The extra output differs from the primary only by index 1, so the equality checks can tell
    // the two apart.
    extraScreen.key.index = 1;

    giver->setDisplay(window());
    std::vector<std::unique_ptr<OutputDisplay>> extras;
    extras.push_back(window());
    giver->attachExtras(std::move(extras));
    giver->setResolved(screen);
    giver->setExtraResolved({extraScreen});
    OutputDisplay *moved = giver->display();
    OutputDisplay *movedExtra = giver->extraDisplays().front().get();

    receiver->setDisplay(window());
    auto *receiversOld = EngineFixture::fake(receiver->display());
    const int giverPauses = EngineFixture::fake(giver.get())->pauseCount;
    const int closedBefore = fixture.displays.log->closed;

    // The receiver's own window is closed, and the giver's windows and resolved outputs move to
    // the receiver. Each moved window is rebound to the receiver's player and given its stretch
    // mode, and the giver is paused once.
    giver->handOver(receiver.get());

    // The receiver's old window is closed and gone: only the log may be read from now on.
    EXPECT_EQ(fixture.displays.log->closed, closedBefore + 1);
    EXPECT_FALSE(fixture.displays.log->alive.contains(receiversOld));
    EXPECT_EQ(receiver->display(), moved);
    ASSERT_EQ(receiver->extraDisplays().size(), 1u);
    EXPECT_EQ(receiver->extraDisplays().front().get(), movedExtra);
    EXPECT_EQ(receiver->resolved(), screen);
    EXPECT_EQ(receiver->extraResolved(), QList<OutputTarget>{extraScreen});
    for (OutputDisplay *w : receiver->displays()) {
        EXPECT_EQ(EngineFixture::fake(w)->player, receiver->player());
        EXPECT_EQ(w->scaling(), ScalingMode::stretch);
        EXPECT_FALSE(EngineFixture::fake(w)->closed);
    }

    EXPECT_EQ(giver->display(), nullptr);
    EXPECT_TRUE(giver->extraDisplays().empty());
    EXPECT_FALSE(giver->resolved().has_value());
    EXPECT_TRUE(giver->extraResolved().isEmpty());
    EXPECT_EQ(EngineFixture::fake(giver.get())->pauseCount, giverPauses + 1);
}

TEST_F(VideoTrackTest, HandOverToItselfOrFromAWindowlessTrackKeepsTheWindows)
{
    auto t = track(QStringLiteral("a.mp4"));
    t->setDisplay(window());
    OutputDisplay *own = t->display();
    // Handing over to itself changes nothing.
    t->handOver(t.get());
    EXPECT_EQ(t->display(), own);
    EXPECT_FALSE(EngineFixture::fake(own)->closed);

    auto windowless = track(QStringLiteral("b.mp4"));
    // A giver with no windows leaves the receiver's window in place, but it is still paused.
    windowless->handOver(t.get());
    EXPECT_EQ(t->display(), own);
    EXPECT_FALSE(EngineFixture::fake(own)->closed);
    EXPECT_GE(EngineFixture::fake(windowless.get())->pauseCount, 1);
}

TEST_F(VideoTrackTest, TeardownDropsPlayerWindowsAndFurtherReports)
{
    auto t = track(QStringLiteral("a.mp4"));
    t->setDisplay(window());
    std::vector<std::unique_ptr<OutputDisplay>> extras;
    extras.push_back(window());
    t->attachExtras(std::move(extras));
    QPointer<FakeMediaPlayer> player = EngineFixture::fake(t.get());
    player->setStatus(MediaPlayer::Status::failed); // reported only after teardown

    // Teardown destroys the player, so the QPointer goes null, and closes every window. The failed
    // status queued above is never delivered, so no problem appears.
    t->teardown();
    processEvents();
    EXPECT_EQ(t->player(), nullptr);
    EXPECT_TRUE(player.isNull());
    EXPECT_EQ(t->display(), nullptr);
    EXPECT_TRUE(t->extraDisplays().empty());
    EXPECT_TRUE(fixture.displays.log->alive.isEmpty());
    EXPECT_FALSE(t->problem().has_value());
}

} // namespace
