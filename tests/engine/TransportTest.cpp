// Play, pause, stop and seek, the synchronised start with its cancellation and time limit, the
// master and the duration, and the end of a show.
#include "TransportFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr qint64 leadNs = 100'000'000;

class TransportTest : public TransportFixture {};

// ---- Seek --------------------------------------------------------------------------------

// What a show without a length (duration 0) shows: nothing, or videos that cannot play.
enum class NoLength { nothingShown, failed, missing, stillOpening };

struct ClampCase {
    double duration; // 0: see `shown`
    double request;
    double playhead;
    NoLength shown = NoLength::nothingShown;
    friend void PrintTo(const ClampCase &c, std::ostream *os)
    {
        *os << "duration " << c.duration << ", seek to " << c.request << ", shown " << int(c.shown);
    }
};

class SeekClampTest : public TransportFixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SeekClampTest, ClampsThePlayheadIntoTheShow)
{
    const ClampCase &c = GetParam();
    if (c.duration > 0) {
        shown(QStringLiteral("a.mp4"), c.duration);
    } else if (c.shown != NoLength::nothingShown) {
        const QUrl url = c.shown == NoLength::missing
            ? QUrl::fromLocalFile(fixture.demoFolder.filePath(QStringLiteral("missing.mp4")))
            : fixture.videoFile(QStringLiteral("a.mp4"));
        VideoTrack *made = EngineTestAccess::makeTrack(engine(), url);
        engine().appendTrack(made);
        fixture.showOnScreen(made);
        if (c.shown == NoLength::failed)
            fake(made)->setStatus(MediaPlayer::Status::failed);
        processEvents();
    }
    ASSERT_EQ(engine().duration(), c.duration);
    engine().seekTo(c.request);
    EXPECT_EQ(engine().currentTime(), c.playhead);
}

INSTANTIATE_TEST_SUITE_P(Table, SeekClampTest,
                         ::testing::Values(ClampCase{60, -5, 0}, ClampCase{60, 1000, 60}, ClampCase{60, 30.5, 30.5},
                                           ClampCase{60, nan, 0}, ClampCase{60, inf, 0}, ClampCase{60, -inf, 0},
                                           ClampCase{0, 12, 12}, ClampCase{0, -3, 0}, ClampCase{0, nan, 0},
                                           ClampCase{0, 12, 12, NoLength::stillOpening},
                                           ClampCase{0, 12, 0, NoLength::failed},
                                           ClampCase{0, 12, 0, NoLength::missing}));

TEST_F(TransportTest, PausedSeekMovesEveryPlayerToItsCappedTimeAndLowersTheWatermark)
{
    VideoTrack *shorter = shown(QStringLiteral("short.mp4"), 30);
    VideoTrack *longer = shown(QStringLiteral("long.mp4"), 60, 1);
    VideoTrack *offScreen = track(QStringLiteral("unassigned.mp4")); // not ready: no duration yet
    engine().setLightOffsetMs(250);

    engine().seekTo(60);

    EXPECT_EQ(fake(shorter)->seeks, QList<double>{29.95});
    EXPECT_EQ(fake(longer)->seeks, QList<double>{59.95});
    EXPECT_EQ(fake(offScreen)->seeks, QList<double>{60});
    EXPECT_EQ(engine().currentTime(), 60);
    EXPECT_DOUBLE_EQ(watermark(), 60 + 0.25 - 0.001);
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_FALSE(engine().busy());
}

TEST_F(TransportTest, SeekWhilePlayingRestartsInSyncFromTheNewTime)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 60);
    engine().play();
    settle();
    ASSERT_TRUE(engine().isPlaying());
    fake(a)->seeks.clear();

    engine().seekTo(12);
    EXPECT_TRUE(engine().busy());
    EXPECT_EQ(fake(a)->seeks, QList<double>{12});
    settle();
    EXPECT_EQ(fake(a)->starts.size(), 2);
    EXPECT_EQ(engine().currentTime(), 12);
    EXPECT_DOUBLE_EQ(watermark(), 11.999);
}

// ---- Play --------------------------------------------------------------------------------

struct PlayFromCase {
    double playhead;
    double from;
    friend void PrintTo(const PlayFromCase &c, std::ostream *os) { *os << "playhead " << c.playhead; }
};

class PlayFromTest : public TransportFixture, public ::testing::WithParamInterface<PlayFromCase> {};

TEST_P(PlayFromTest, StartsFromThePlayheadOrFromZeroAtTheEnd)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 60);
    engine().seekTo(GetParam().playhead);
    fake(a)->seeks.clear();

    engine().play();
    ASSERT_EQ(fake(a)->seeks.size(), 1);
    EXPECT_DOUBLE_EQ(fake(a)->seeks.first(), std::min(GetParam().from, 59.95));
    settle();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().currentTime(), GetParam().from);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayFromTest,
                         ::testing::Values(PlayFromCase{59.95, 0}, PlayFromCase{60, 0},
                                           PlayFromCase{59.85, 59.85}, PlayFromCase{0, 0}, PlayFromCase{12, 12}));

TEST_F(TransportTest, NothingToStartSaysWhyAndChangesNothing)
{
    engine().play();
    EXPECT_EQ(engine().message(), QStringLiteral("Add videos first"));
    track(QStringLiteral("a.mp4"));
    engine().play();
    EXPECT_EQ(engine().message(), QStringLiteral("Assign videos to monitors"));
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_FALSE(engine().busy());
}

// A video whose file is missing has a window but no player: Play names it, as a playlist item
// that cannot be found, instead of asking for videos on monitors.
TEST_F(TransportTest, PlayOnAShowWhoseVideosCannotBeFoundSaysSo)
{
    const QUrl missingFile = QUrl::fromLocalFile(fixture.demoFolder.filePath(QStringLiteral("gone.mp4")));
    VideoTrack *missing = EngineTestAccess::makeTrack(engine(), missingFile);
    engine().appendTrack(missing);
    ASSERT_EQ(missing->player(), nullptr);
    engine().play();
    EXPECT_EQ(engine().message(), QStringLiteral("Assign videos to monitors")) << "not shown, not looked for";

    fixture.showOnScreen(missing);
    engine().seekTo(3);
    engine().play();
    EXPECT_EQ(engine().message(), QStringLiteral("“gone.mp4” can’t be found"));
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_FALSE(engine().busy());
    EXPECT_EQ(engine().currentTime(), 0);

    // With a second video that cannot play, neither is named alone.
    VideoTrack *failed = track(QStringLiteral("failed.mp4"));
    fixture.showOnScreen(failed, screenTarget(1).frame);
    fake(failed)->setStatus(MediaPlayer::Status::failed);
    processEvents();
    engine().play();
    EXPECT_EQ(engine().message(), QStringLiteral("None of the shown videos can be played"));
    EXPECT_FALSE(engine().isPlaying());
}

TEST_F(TransportTest, StartSeeksThenPrerollsThenRunsEveryReadyPlayerAtOneInstant)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 30);
    VideoTrack *b = shown(QStringLiteral("b.mp4"), 60, 1);
    VideoTrack *failed = track(QStringLiteral("failed.mp4")); // shown, but its player cannot play
    fixture.showOnScreen(failed);
    fake(failed)->setStatus(MediaPlayer::Status::failed);
    processEvents();
    VideoTrack *offScreen = shown(QStringLiteral("off.mp4"), 60);
    offScreen->closeDisplay();
    fake(a)->setClockNow(5'000'000'000);
    fake(b)->setClockNow(5'000'000'000);
    engine().setLightOffsetMs(-500);
    engine().seekTo(40);
    for (FakeMediaPlayer *player : players())
        player->seeks.clear();

    engine().play();

    EXPECT_TRUE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());
    for (VideoTrack *listed : {a, b, failed}) {
        EXPECT_FALSE(fake(listed)->isPlaying());
        EXPECT_GE(fake(listed)->pauseCount, 1);
    }
    EXPECT_EQ(fake(a)->seeks, QList<double>{29.95});
    EXPECT_EQ(fake(b)->seeks, QList<double>{40});
    EXPECT_EQ(fake(failed)->seeks, QList<double>{40});
    EXPECT_TRUE(fake(offScreen)->seeks.isEmpty());

    // While the start runs, play and seek are ignored and the tick leaves the playhead alone.
    fake(b)->setCurrentTime(3);
    engine().tick();
    engine().seekTo(5);
    engine().play();
    EXPECT_EQ(engine().currentTime(), 40);
    EXPECT_EQ(fake(b)->seeks.size(), 1);

    // No preroll before the last seek has landed.
    fake(a)->completeAll();
    fake(failed)->completeAll(false);
    EXPECT_EQ(fake(a)->prerollCount, 0);
    fake(b)->completeAll();
    EXPECT_EQ(fake(a)->prerollCount, 1);
    EXPECT_EQ(fake(b)->prerollCount, 1);
    EXPECT_EQ(fake(failed)->prerollCount, 0);
    EXPECT_TRUE(engine().busy());

    fake(a)->setClockNow(7'000'000'000);
    fake(b)->setClockNow(7'000'000'000);
    fake(a)->completeAll();
    EXPECT_TRUE(fake(a)->starts.isEmpty());
    fake(b)->completeAll();

    EXPECT_EQ(fake(a)->starts, QList<qint64>{7'000'000'000 + leadNs});
    EXPECT_EQ(fake(b)->starts, QList<qint64>{7'000'000'000 + leadNs});
    EXPECT_TRUE(fake(failed)->starts.isEmpty());
    EXPECT_EQ(fake(failed)->playCount, 1);
    EXPECT_EQ(fake(a)->playCount + fake(b)->playCount, 0);
    EXPECT_TRUE(fake(offScreen)->starts.isEmpty());
    EXPECT_FALSE(fake(offScreen)->isPlaying());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_FALSE(engine().busy());
    EXPECT_EQ(engine().currentTime(), 40);
    EXPECT_DOUBLE_EQ(watermark(), 40 - 0.5 - 0.001);
    // The time limit went with the start.
    fixture.clock.advance(10);
    EXPECT_EQ(fake(a)->starts.size() + fake(a)->playCount, 1);
    EXPECT_EQ(fake(failed)->playCount, 1);
}

TEST_F(TransportTest, PlayWhilePlayingRestartsEveryShownPlayerFromThePlayhead)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 60);
    engine().play();
    settle();
    fake(a)->setCurrentTime(8.5);
    engine().tick();
    ASSERT_EQ(engine().currentTime(), 8.5);

    engine().play();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_FALSE(fake(a)->isPlaying());
    EXPECT_EQ(fake(a)->seeks.last(), 8.5);
    settle();
    EXPECT_EQ(fake(a)->starts.size(), 2);
}

// ---- The pending start -------------------------------------------------------------------

enum class Interruption { pause, stop, toggle, shutdown };

struct InterruptCase {
    Interruption how;
    const char *name;
    friend void PrintTo(const InterruptCase &c, std::ostream *os) { *os << c.name; }
};

class StartInterruptTest : public TransportFixture, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(StartInterruptTest, VoidsThePendingStart)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 60);
    VideoTrack *b = shown(QStringLiteral("b.mp4"), 60, 1);
    engine().seekTo(20);
    engine().play(); // a start from pause: togglePlay would call play() again, which is ignored
    ASSERT_TRUE(engine().busy());
    if (GetParam().how == Interruption::toggle) {
        settle();
        engine().play(); // a restart while playing: togglePlay pauses it
        ASSERT_TRUE(engine().busy());
    }

    switch (GetParam().how) {
    case Interruption::pause: engine().pause(); break;
    case Interruption::stop: engine().stop(); break;
    case Interruption::toggle: engine().togglePlay(); break;
    case Interruption::shutdown: engine().shutdown(); break;
    }
    EXPECT_FALSE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());
    const qsizetype startsBefore = GetParam().how == Interruption::toggle ? 1 : 0;

    settle();
    fixture.clock.advance(10);
    for (VideoTrack *track : {a, b}) {
        if (FakeMediaPlayer *player = fake(track)) {
            EXPECT_EQ(player->starts.size(), startsBefore);
            EXPECT_EQ(player->playCount, 0);
            EXPECT_FALSE(player->isPlaying());
        }
    }
    EXPECT_FALSE(engine().isPlaying());
    if (GetParam().how == Interruption::stop) {
        EXPECT_EQ(engine().currentTime(), 0);
        EXPECT_EQ(fake(a)->seeks.last(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StartInterruptTest,
                         ::testing::Values(InterruptCase{Interruption::pause, "pause"},
                                           InterruptCase{Interruption::stop, "stop"},
                                           InterruptCase{Interruption::toggle, "toggle during a restart"},
                                           InterruptCase{Interruption::shutdown, "shutdown"}));

TEST_F(TransportTest, TogglePlayDuringAStartFromPauseDoesNothing)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 60);
    engine().togglePlay();
    ASSERT_TRUE(engine().busy());
    engine().togglePlay();
    EXPECT_TRUE(engine().busy());
    EXPECT_EQ(fake(a)->seeks.size(), 1);
    settle();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(a)->starts.size(), 1);
}

TEST_F(TransportTest, AVoidedStartsLateReportsStartNothingTwice)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 60);
    engine().play();
    engine().pause();
    engine().play(); // the old start's seek reports are still on their way
    settle();
    settle();
    EXPECT_EQ(fake(a)->starts.size(), 1);
    EXPECT_TRUE(engine().isPlaying());
    fixture.clock.advance(10);
    EXPECT_EQ(fake(a)->starts.size(), 1);
    EXPECT_EQ(fake(a)->playCount, 0);
}

TEST_F(TransportTest, TimeLimitStartsThoseThatReportedAndPlaysTheLateOnes)
{
    VideoTrack *prompt = shown(QStringLiteral("prompt.mp4"), 60);
    VideoTrack *late = shown(QStringLiteral("late.mp4"), 60, 1);
    fake(prompt)->setClockNow(1'000'000'000);
    engine().play();
    fake(prompt)->completeAll(); // its seek lands; the late one never reports

    fixture.clock.advance(4.5);
    EXPECT_TRUE(engine().busy());
    EXPECT_TRUE(fake(prompt)->starts.isEmpty());
    fixture.clock.advance(1.0);

    EXPECT_FALSE(engine().busy());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(prompt)->starts, QList<qint64>{1'000'000'000 + leadNs});
    EXPECT_TRUE(fake(late)->starts.isEmpty());
    EXPECT_EQ(fake(late)->playCount, 1);

    // Its report arrives after all: nothing starts a second time, and play works again.
    settle();
    EXPECT_EQ(fake(prompt)->starts.size() + fake(late)->starts.size(), 1);
    EXPECT_EQ(fake(prompt)->prerollCount, 0);
    engine().play();
    EXPECT_TRUE(engine().busy());
}

TEST_F(TransportTest, APrerollThatDidNotCompleteIsStartedByAPlainPlay)
{
    VideoTrack *prompt = shown(QStringLiteral("prompt.mp4"), 60);
    VideoTrack *stuck = shown(QStringLiteral("stuck.mp4"), 60, 1);
    fake(prompt)->setClockNow(1'000'000'000);
    engine().play();
    fake(prompt)->completeAll(); // both seeks land
    fake(stuck)->completeAll();
    ASSERT_EQ(fake(stuck)->prerollCount, 1);

    fake(prompt)->completeAll(true);
    fake(stuck)->completeAll(false); // a step of its pipeline ran out of time
    processEvents();

    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(prompt)->starts, QList<qint64>{1'000'000'000 + leadNs});
    EXPECT_TRUE(fake(stuck)->starts.isEmpty());
    EXPECT_EQ(fake(stuck)->playCount, 1);
}

TEST_F(TransportTest, StartsOnlyPlayersThatAreStillShownAtTheInstant)
{
    VideoTrack *kept = shown(QStringLiteral("kept.mp4"), 60);
    VideoTrack *unassigned = shown(QStringLiteral("unassigned.mp4"), 60, 1);
    VideoTrack *removed = shown(QStringLiteral("removed.mp4"), 60, 2);
    QPointer<FakeMediaPlayer> removedPlayer = fake(removed);
    engine().play();

    unassigned->closeDisplay();
    removed->teardown();
    engine().removeTrackAt(int(engine().tracks().indexOf(removed)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(removedPlayer.isNull());
    settle();
    fixture.clock.advance(10);

    EXPECT_EQ(fake(kept)->starts.size(), 1);
    EXPECT_TRUE(fake(unassigned)->starts.isEmpty());
    EXPECT_EQ(fake(unassigned)->playCount, 0);
    EXPECT_TRUE(engine().isPlaying());
}

// ---- A start while players are still opening ---------------------------------------------
// The launch opens its players after the window's first frame, and a newly opened session's
// players open after its layout: a start asked meanwhile waits for them.

TEST_F(TransportTest, AStartWaitsForPlayersStillOpeningAndStartsEveryOneAtOneInstant)
{
    VideoTrack *open = shown(QStringLiteral("open.mp4"), 60);
    VideoTrack *late = opening(QStringLiteral("late.mp4"), 1);
    VideoTrack *later = opening(QStringLiteral("later.mp4"), 2);
    engine().seekTo(40); // paused: the opening players do not know their length yet
    for (FakeMediaPlayer *player : players())
        player->seeks.clear();

    engine().play();
    settle();
    EXPECT_EQ(fake(open)->seeks, QList<double>{40});
    EXPECT_EQ(fake(open)->prerollCount, 0) << "prerolled before the others had opened";
    // Waiting is not playing: the state says so, the playhead stands, nothing runs, and no time
    // limit cuts the wait short.
    fixture.clock.advance(30);
    fake(open)->setCurrentTime(3);
    engine().tick();
    EXPECT_TRUE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(engine().currentTime(), 40);
    for (FakeMediaPlayer *player : players()) {
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->playCount, 0);
        EXPECT_TRUE(player->starts.isEmpty());
    }

    // Each is sought once it has opened, within its own length.
    opens(late, 20);
    ASSERT_EQ(fake(late)->seeks.size(), 1);
    EXPECT_DOUBLE_EQ(fake(late)->seeks.first(), 19.95);
    settle();
    EXPECT_TRUE(engine().busy());
    EXPECT_EQ(fake(open)->prerollCount, 0);
    opens(later, 60);
    EXPECT_EQ(fake(later)->seeks, QList<double>{40});

    for (FakeMediaPlayer *player : players())
        player->setClockNow(9'000'000'000);
    settle();
    EXPECT_FALSE(engine().busy());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().currentTime(), 40);
    for (VideoTrack *listed : {open, late, later}) {
        EXPECT_EQ(fake(listed)->prerollCount, 1);
        EXPECT_EQ(fake(listed)->starts, QList<qint64>{9'000'000'000 + leadNs});
        EXPECT_EQ(fake(listed)->playCount, 0);
    }
}

// What becomes of a player that is still opening when the start is asked for.
enum class Opening { opens, fails, goes, opensButNeverLands };

struct OpeningCase {
    Opening how;
    const char *name;
    friend void PrintTo(const OpeningCase &c, std::ostream *os) { *os << c.name; }
};

class LateOpeningTest : public TransportFixture, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(LateOpeningTest, TheOthersWaitForItsOpeningThenForTheLimitOfTheirSteps)
{
    VideoTrack *open = shown(QStringLiteral("open.mp4"), 60);
    VideoTrack *late = opening(QStringLiteral("late.mp4"), 1);
    QPointer<FakeMediaPlayer> latePlayer = fake(late);
    fake(open)->setClockNow(2'000'000'000);
    engine().play();
    settle();
    fixture.clock.advance(60);
    ASSERT_TRUE(engine().busy());
    ASSERT_TRUE(fake(open)->starts.isEmpty());

    switch (GetParam().how) {
    case Opening::opens:
    case Opening::opensButNeverLands:
        opens(late, 60);
        break;
    case Opening::fails:
        latePlayer->setStatus(MediaPlayer::Status::failed);
        processEvents();
        break;
    case Opening::goes:
        late->teardown();
        engine().removeTrackAt(int(engine().tracks().indexOf(late)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(latePlayer.isNull());
        break;
    }
    if (GetParam().how == Opening::opensButNeverLands) {
        fake(open)->completeAll(); // the late player's seek never reports
        fixture.clock.advance(4.9);
        EXPECT_TRUE(engine().busy()) << "the time limit counts from the opening";
        fixture.clock.advance(0.2);
    } else {
        settle();
    }

    EXPECT_FALSE(engine().busy());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(open)->starts, QList<qint64>{2'000'000'000 + leadNs});
    EXPECT_EQ(fake(open)->playCount, 0);
    if (latePlayer) {
        const bool inStep = GetParam().how == Opening::opens;
        EXPECT_EQ(latePlayer->starts.size(), inStep ? 1 : 0);
        EXPECT_EQ(latePlayer->playCount, inStep ? 0 : 1) << "the rule for a player that is not ready";
        EXPECT_EQ(latePlayer->seeks.isEmpty(), GetParam().how == Opening::fails);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LateOpeningTest,
                         ::testing::Values(OpeningCase{Opening::opens, "opens"},
                                           OpeningCase{Opening::fails, "fails"},
                                           OpeningCase{Opening::goes, "goes with its track"},
                                           OpeningCase{Opening::opensButNeverLands, "opens, its seek never reports"}));

TEST_F(TransportTest, PauseWhileWaitingForAnOpeningVoidsTheStartAndPlayWaitsAgain)
{
    VideoTrack *open = shown(QStringLiteral("open.mp4"), 60);
    VideoTrack *late = opening(QStringLiteral("late.mp4"), 1);
    engine().play();
    settle();
    engine().pause();
    EXPECT_FALSE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());

    opens(late, 60);
    settle();
    fixture.clock.advance(10);
    EXPECT_TRUE(fake(late)->seeks.isEmpty()) << "a voided start went on with its player";
    for (VideoTrack *listed : {open, late}) {
        EXPECT_TRUE(fake(listed)->starts.isEmpty());
        EXPECT_EQ(fake(listed)->playCount, 0);
        EXPECT_FALSE(fake(listed)->isPlaying());
    }
    EXPECT_FALSE(engine().isPlaying());

    // Pause and play again while the other is still opening: the new start waits in its turn.
    VideoTrack *third = opening(QStringLiteral("third.mp4"), 2);
    engine().play();
    settle();
    engine().pause();
    engine().play();
    settle();
    EXPECT_TRUE(engine().busy());
    opens(third, 60);
    for (FakeMediaPlayer *player : players())
        player->setClockNow(4'000'000'000);
    settle();
    EXPECT_TRUE(engine().isPlaying());
    for (VideoTrack *listed : {open, late, third}) {
        EXPECT_EQ(fake(listed)->starts, QList<qint64>{4'000'000'000 + leadNs});
        EXPECT_EQ(fake(listed)->playCount, 0);
    }
}

// Nothing shows while a start waits for players to open: the status line (and so the phone)
// says what it waits for, and says it no more once it does not.
TEST_F(TransportTest, TheLineCountsThePlayersAStartWaitsForAndASecondGoIsSwallowed)
{
    VideoTrack *open = shown(QStringLiteral("open.mp4"), 60);
    VideoTrack *late = opening(QStringLiteral("late.mp4"), 1);
    VideoTrack *later = opening(QStringLiteral("later.mp4"), 2);
    engine().setMessage(QStringLiteral("Opened “Gig”"));

    engine().play();
    EXPECT_EQ(engine().message(), QStringLiteral("Starting when 2 videos have opened"));
    // The operator presses GO again: no second start, the Play button still shows play.
    engine().play();
    engine().togglePlay();
    EXPECT_TRUE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(fake(open)->seeks.size(), 1);
    EXPECT_EQ(engine().message(), QStringLiteral("Starting when 2 videos have opened"));

    opens(late, 60);
    EXPECT_EQ(engine().message(), QStringLiteral("Starting when 1 video has opened"));
    // A report made meanwhile takes the line; the wait's news takes it back, and once the start
    // waits for nothing the line says the latest report.
    engine().setMessage(QStringLiteral("Saved “Gig”"));
    EXPECT_EQ(engine().message(), QStringLiteral("Saved “Gig”"));
    opens(later, 60);
    EXPECT_EQ(engine().message(), QStringLiteral("Saved “Gig”"));
    EXPECT_TRUE(engine().busy()) << "still seeking and prerolling";
    settle();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().message(), QStringLiteral("Saved “Gig”"));

    // A start that waits for nobody leaves the line alone.
    QSignalSpy said(&engine(), &PlayerEngine::messageChanged);
    engine().play();
    settle();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(said.count(), 0);
}

// How a wait for an opening player ends; the line goes back to what it said before.
enum class WaitEnd { opens, fails, pause, stop };

struct WaitEndCase {
    WaitEnd how;
    bool plays; // the start goes ahead
    const char *name;
    friend void PrintTo(const WaitEndCase &c, std::ostream *os) { *os << c.name; }
};

class StartWaitEndTest : public TransportFixture, public ::testing::WithParamInterface<WaitEndCase> {};

TEST_P(StartWaitEndTest, TheLineNoLongerSaysTheStartWaits)
{
    shown(QStringLiteral("open.mp4"), 60);
    VideoTrack *late = opening(QStringLiteral("late.mp4"), 1);
    engine().setMessage(QStringLiteral("Opened “Gig”"));
    engine().play();
    ASSERT_EQ(engine().message(), QStringLiteral("Starting when 1 video has opened"));

    switch (GetParam().how) {
    case WaitEnd::opens: opens(late, 60); break;
    case WaitEnd::fails:
        fake(late)->setStatus(MediaPlayer::Status::failed);
        processEvents();
        break;
    case WaitEnd::pause: engine().pause(); break;
    case WaitEnd::stop: engine().stop(); break;
    }
    // A start that goes ahead still has its seeks and prerolls to make: the line stays until it
    // sets the players running.
    EXPECT_EQ(engine().message(), GetParam().plays ? QStringLiteral("Starting when 1 video has opened")
                                                   : QStringLiteral("Opened “Gig”"));
    settle();
    fixture.clock.advance(10);
    EXPECT_EQ(engine().isPlaying(), GetParam().plays);
    EXPECT_EQ(engine().message(), QStringLiteral("Opened “Gig”"));
}

INSTANTIATE_TEST_SUITE_P(Table, StartWaitEndTest,
                         ::testing::Values(WaitEndCase{WaitEnd::opens, true, "it opens"},
                                           WaitEndCase{WaitEnd::fails, true, "it fails"},
                                           WaitEndCase{WaitEnd::pause, false, "pause"},
                                           WaitEndCase{WaitEnd::stop, false, "stop"}));

// ---- A player that GStreamer does not answer in time -------------------------------------
// Passing its limit is slowness, not a verdict: the start goes on without the player, and the
// next start takes it in like any other once it has answered.

TEST_F(TransportTest, AStartGoesOnWithoutAPlayerStalledWhileOpeningAndTheNextTakesItIn)
{
    VideoTrack *open = shown(QStringLiteral("open.mp4"), 60);
    VideoTrack *slow = opening(QStringLiteral("slow.mp4"), 1);
    engine().seekTo(10);
    for (FakeMediaPlayer *player : players())
        player->seeks.clear();
    fake(open)->setClockNow(2'000'000'000);
    engine().play();
    settle();
    ASSERT_TRUE(engine().busy());

    fake(slow)->stall();
    settle();
    processEvents();
    EXPECT_FALSE(engine().busy());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(open)->starts, QList<qint64>{2'000'000'000 + leadNs});
    EXPECT_EQ(fake(open)->playCount, 0);
    // Told to play as a late player is, from the start's position once it has opened.
    EXPECT_EQ(fake(slow)->playCount, 1);
    EXPECT_TRUE(fake(slow)->starts.isEmpty());
    EXPECT_EQ(fake(slow)->seeks, QList<double>{10});
    EXPECT_EQ(fake(slow)->prerollCount, 0);
    EXPECT_FALSE(slow->problem().has_value());

    fake(slow)->answer();
    opens(slow, 60);
    engine().pause();
    for (FakeMediaPlayer *player : players())
        player->setClockNow(5'000'000'000);
    engine().play();
    settle();
    EXPECT_TRUE(engine().isPlaying());
    for (VideoTrack *listed : {open, slow}) {
        EXPECT_EQ(fake(listed)->starts.last(), 5'000'000'000 + leadNs);
        EXPECT_EQ(fake(listed)->prerollCount, 1 + (listed == open ? 1 : 0));
    }
    EXPECT_EQ(fake(slow)->playCount, 1);
}

// A start asked while a player is already stalled in its opening does not wait for it at all,
// nor for a ready player stalled in a step: both hear false at once and are started late.
TEST_F(TransportTest, AStartDoesNotWaitForPlayersThatAreStalledAlready)
{
    VideoTrack *open = shown(QStringLiteral("open.mp4"), 60);
    VideoTrack *opensSlowly = opening(QStringLiteral("opening.mp4"), 1);
    VideoTrack *steps = shown(QStringLiteral("steps.mp4"), 60, 2);
    fake(opensSlowly)->stall();
    fake(steps)->stall();
    for (FakeMediaPlayer *player : players())
        player->setClockNow(3'000'000'000);
    engine().play();
    settle();
    processEvents(); // the stalled players' answers are queued
    settle();
    EXPECT_FALSE(engine().busy());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(open)->starts, QList<qint64>{3'000'000'000 + leadNs});
    for (VideoTrack *late : {opensSlowly, steps}) {
        EXPECT_EQ(fake(late)->playCount, 1);
        EXPECT_TRUE(fake(late)->starts.isEmpty());
    }
}

// A start whose every player is still opening when their open limits pass would play nothing: it
// waits on, and says so, until one of them opens. The others, still stalled then, go late.
enum class StallWhen { beforePlay, whileWaiting };

struct AllStalledCase {
    StallWhen when;
    bool withFailedVideo; // a third shown video, which cannot play
    const char *name;
    friend void PrintTo(const AllStalledCase &c, std::ostream *os) { *os << c.name; }
};

class AllStalledTest : public TransportFixture, public ::testing::WithParamInterface<AllStalledCase> {};

TEST_P(AllStalledTest, TheStartKeepsWaitingAndSaysSo)
{
    const AllStalledCase &c = GetParam();
    VideoTrack *first = opening(QStringLiteral("first.mp4"));
    VideoTrack *second = opening(QStringLiteral("second.mp4"), 1);
    VideoTrack *failed = nullptr;
    if (c.withFailedVideo) {
        failed = opening(QStringLiteral("failed.mp4"), 2);
        fake(failed)->setStatus(MediaPlayer::Status::failed);
        processEvents();
    }
    engine().setMessage(QStringLiteral("Opened “Gig”"));
    const auto stall = [&] {
        for (VideoTrack *stalled : {first, second})
            fake(stalled)->stall();
    };
    if (c.when == StallWhen::beforePlay)
        stall();
    engine().play();
    settle();
    if (c.when == StallWhen::whileWaiting)
        stall();
    processEvents();
    settle();
    fixture.clock.advance(60);

    EXPECT_TRUE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_TRUE(engine().syncReport().startsWith(QStringLiteral("playing=false ")));
    EXPECT_EQ(engine().message(), QStringLiteral("Starting when 2 videos have opened"));
    for (FakeMediaPlayer *player : players()) {
        EXPECT_EQ(player->playCount, 0);
        EXPECT_TRUE(player->starts.isEmpty());
    }

    fake(first)->answer();
    opens(first, 30);
    for (FakeMediaPlayer *player : players())
        player->setClockNow(7'000'000'000);
    settle();
    processEvents();
    settle();
    EXPECT_FALSE(engine().busy());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().duration(), 30);
    EXPECT_EQ(fake(first)->starts, QList<qint64>{7'000'000'000 + leadNs});
    EXPECT_EQ(fake(second)->playCount, 1) << "still stalled: started late";
    EXPECT_TRUE(fake(second)->starts.isEmpty());
    EXPECT_EQ(engine().message(), QStringLiteral("Opened “Gig”"));
}

INSTANTIATE_TEST_SUITE_P(Table, AllStalledTest, ::testing::Values(
    AllStalledCase{StallWhen::beforePlay, false, "stalledBeforePlay"},
    AllStalledCase{StallWhen::whileWaiting, false, "stalledWhileTheStartWaits"},
    AllStalledCase{StallWhen::whileWaiting, true, "stalledBesideAVideoThatFailed"}),
    [](const ::testing::TestParamInfo<AllStalledCase> &row) { return std::string(row.param.name); });

// The card's line says what is so while a player is stalled; a real problem comes first, falling
// behind last.
TEST_F(TransportTest, TheProblemLineSaysAPlayerIsSlowUntilItAnswers)
{
    VideoTrack *slow = opening(QStringLiteral("slow.mp4"));
    processEvents();
    QSignalSpy lineSpy(slow, &VideoTrack::problemChanged);
    fake(slow)->stall();
    EXPECT_EQ(slow->problemText(), QStringLiteral("Still opening"));
    EXPECT_FALSE(slow->problem().has_value());
    EXPECT_EQ(lineSpy.count(), 1);
    fake(slow)->answer();
    EXPECT_EQ(slow->problemText(), QString());
    opens(slow, 60);

    fake(slow)->stall();
    EXPECT_EQ(slow->problemText(), QStringLiteral("GStreamer hasn’t answered yet"));
    slow->setSecondsBehind(2.0);
    EXPECT_EQ(slow->problemText(), QStringLiteral("GStreamer hasn’t answered yet"));
    fake(slow)->answer();
    EXPECT_EQ(slow->problemText(), QStringLiteral("Can’t keep up: 2.0 s behind"));
    slow->setSecondsBehind(std::nullopt);
    EXPECT_EQ(slow->problemText(), QString());

    fake(slow)->stall();
    fake(slow)->setStatus(MediaPlayer::Status::failed);
    processEvents();
    EXPECT_EQ(slow->problemText(), QStringLiteral("This format can’t be played"));
    EXPECT_EQ(lineSpy.count(), 7);
}

// The cues leave at the moments of the master's positions counted from the common instant, not
// from when the start was asked for.
TEST_F(TransportTest, CuesArePlannedFromTheInstantOfAStartThatWaitedForTheMaster)
{
    VideoTrack *other = shown(QStringLiteral("other.mp4"), 10);
    VideoTrack *longest = opening(QStringLiteral("longest.mp4"), 1);
    engine().setCues({LightCue{QUuid::createUuid(), 0.5, 1}});
    for (FakeMediaPlayer *player : players())
        player->setClockNow(1'000'000'000);
    engine().play();
    settle();
    ASSERT_TRUE(fixture.midi.scheduled.empty());

    opens(longest, 60);
    ASSERT_EQ(engine().master(), longest->player());
    for (FakeMediaPlayer *player : players())
        player->setClockNow(6'000'000'000);
    settle();

    ASSERT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(longest)->starts, QList<qint64>{6'000'000'000 + leadNs});
    EXPECT_EQ(fake(other)->starts, QList<qint64>{6'000'000'000 + leadNs});
    ASSERT_EQ(fixture.midi.scheduled.size(), 1u);
    EXPECT_EQ(fixture.midi.scheduled.front().clockTimeNs, 6'000'000'000 + leadNs + 500'000'000);
}

// ---- Master, duration and the end of the show ---------------------------------------------

TEST_F(TransportTest, DurationAndMasterFollowTheLongestShownTrack)
{
    VideoTrack *first = shown(QStringLiteral("first.mp4"), 45);
    VideoTrack *twin = shown(QStringLiteral("twin.mp4"), 45, 1);
    VideoTrack *hidden = shown(QStringLiteral("hidden.mp4"), 90, 2);
    hidden->closeDisplay();
    EngineTestAccess::recomputeDuration(engine());
    EXPECT_EQ(engine().duration(), 45);
    EXPECT_EQ(engine().masterTrack(), first);
    EXPECT_EQ(engine().master(), first->player());

    twin->closeDisplay();
    first->closeDisplay();
    EngineTestAccess::recomputeDuration(engine());
    EXPECT_EQ(engine().duration(), 0);
    EXPECT_EQ(engine().master(), nullptr);
}

TEST_F(TransportTest, AShowThatGetsShorterTakesThePlayheadBackToItsEnd)
{
    shown(QStringLiteral("short.mp4"), 30);
    VideoTrack *longer = shown(QStringLiteral("long.mp4"), 60, 1);
    engine().seekTo(45);
    longer->closeDisplay();
    EngineTestAccess::recomputeDuration(engine());
    EXPECT_EQ(engine().duration(), 30);
    EXPECT_EQ(engine().currentTime(), 30);
}

TEST_F(TransportTest, EndOfTheShowLoopsOrStopsAndShorterVideosAreIgnored)
{
    VideoTrack *shorter = shown(QStringLiteral("short.mp4"), 30);
    VideoTrack *longer = shown(QStringLiteral("long.mp4"), 60, 1);
    engine().play();
    settle();

    fake(shorter)->reachEnd();
    EngineTestAccess::itemEnded(engine(), shorter->player());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_FALSE(engine().busy());

    engine().setLoop(true);
    fake(longer)->reachEnd();
    engine().tick();
    EngineTestAccess::itemEnded(engine(), longer->player());
    EXPECT_EQ(engine().currentTime(), 0);
    EXPECT_TRUE(engine().busy());
    EXPECT_EQ(fake(shorter)->seeks.last(), 0);
    EXPECT_EQ(fake(longer)->seeks.last(), 0);
    // An end reported while the restart moves the players changes nothing.
    const qsizetype seeks = fake(longer)->seeks.size();
    EngineTestAccess::itemEnded(engine(), longer->player());
    EXPECT_TRUE(engine().busy());
    EXPECT_EQ(fake(longer)->seeks.size(), seeks);
    settle();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(longer)->starts.size(), 2);

    engine().setLoop(false);
    fake(longer)->reachEnd();
    EngineTestAccess::itemEnded(engine(), longer->player());
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(engine().currentTime(), 60);
    EXPECT_FALSE(engine().busy());
}

// The longest video's player fails while the show plays (its file was cut short): the track says
// so, and the show goes on led by the longest of the others, whose players were never touched.
TEST_F(TransportTest, AVideoThatFailsWhilePlayingHandsTheLeadToTheOthers)
{
    VideoTrack *shorter = shown(QStringLiteral("short.mp4"), 30);
    VideoTrack *longer = shown(QStringLiteral("long.mp4"), 60, 1);
    engine().play();
    settle();
    const int pauses = fake(shorter)->pauseCount;

    fake(longer)->setStatus(MediaPlayer::Status::failed);
    processEvents();
    EXPECT_EQ(longer->problemText(), QStringLiteral("This format can’t be played"));
    EXPECT_EQ(longer->duration(), 0);
    EXPECT_EQ(engine().duration(), 30);
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(shorter)->pauseCount, pauses);

    fake(shorter)->setCurrentTime(12.5);
    engine().tick();
    EXPECT_EQ(engine().currentTime(), 12.5);
    fake(shorter)->reachEnd();
    EngineTestAccess::itemEnded(engine(), shorter->player());
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(engine().currentTime(), 30);
}

// ---- A length that was an estimate ---------------------------------------------------------
// Where the demuxer tells no length per stream (MPEG-TS, MPEG-PS, Matroska without a duration),
// a player's length is an estimate until its video ends whole: then it takes the time it ended
// at as its length, and says so just before its end.

struct EstimateCase {
    const char *name;
    double stated;
    double endedAt;
    friend void PrintTo(const EstimateCase &c, std::ostream *os) { *os << c.name; }
};

class EstimatedLengthTest : public TransportFixture, public ::testing::WithParamInterface<EstimateCase> {
protected:
    QString stateLine() { return engine().syncReport().section(QLatin1Char('\n'), 0, 0); }
};

TEST_P(EstimatedLengthTest, ALoneVideoEndsTheShowWhereItEndedAndNoTimeReadsPastItsLength)
{
    const EstimateCase &c = GetParam();
    VideoTrack *video = shown(QStringLiteral("estimated.ts"), c.stated);
    engine().play();
    settle();
    fake(video)->setCurrentTime(c.endedAt - 0.1);
    engine().tick();
    EXPECT_LE(engine().currentTime(), engine().duration());

    fake(video)->reachEnd(c.endedAt);
    EngineTestAccess::itemEnded(engine(), video->player());
    const QString ended = QStringLiteral("playing=false currentTime=%1 duration=%1").arg(c.endedAt, 0, 'f', 3);
    EXPECT_EQ(stateLine(), ended);
    EXPECT_EQ(video->duration(), c.endedAt);
    processEvents(); // the player's own report of its length, queued
    engine().tick();
    EXPECT_EQ(stateLine(), ended);

    // Play at the end starts from the beginning.
    engine().play();
    EXPECT_EQ(fake(video)->seeks.last(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EstimatedLengthTest, ::testing::Values(
    EstimateCase{"endsLaterThanItsEstimate", 2.22, 5.0},
    EstimateCase{"endsEarlierThanItsEstimate", 6.0, 2.0}),
    [](const ::testing::TestParamInfo<EstimateCase> &row) { return std::string(row.param.name); });

// The estimate made it the master; its end is that of a shorter video, and the show goes on to
// the end of the one that now leads it.
TEST_F(TransportTest, AVideoThatEndsBeforeItsEstimateLeavesTheLeadToTheLongestOther)
{
    engine().setLoop(true);
    VideoTrack *estimated = shown(QStringLiteral("estimated.ts"), 6.0);
    VideoTrack *other = shown(QStringLiteral("other.mp4"), 4.0, 1);
    ASSERT_EQ(engine().master(), estimated->player());
    engine().play();
    settle();

    fake(estimated)->reachEnd(2.0);
    EngineTestAccess::itemEnded(engine(), estimated->player());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_FALSE(engine().busy()) << "looped at the end of the shorter video";
    EXPECT_EQ(engine().master(), other->player());
    EXPECT_EQ(engine().duration(), 4.0);

    fake(other)->reachEnd();
    EngineTestAccess::itemEnded(engine(), other->player());
    EXPECT_TRUE(engine().busy());
    EXPECT_EQ(engine().currentTime(), 0);
}

// The master ends while a video whose length was estimated plays on past it: the show goes on
// until that one ends, and then its length is the show's.
struct RunOnCase {
    const char *name;
    double endedAt; // the other video, the master until then, lasts 4 s
    bool loop;
    friend void PrintTo(const RunOnCase &c, std::ostream *os) { *os << c.name; }
};

class PlaysOnPastItsEstimateTest : public TransportFixture, public ::testing::WithParamInterface<RunOnCase> {};

TEST_P(PlaysOnPastItsEstimateTest, TheShowEndsWithTheVideoThatPlaysOn)
{
    const RunOnCase &c = GetParam();
    engine().setLoop(c.loop);
    VideoTrack *estimated = shown(QStringLiteral("estimated.ts"), 2.22);
    VideoTrack *lead = shown(QStringLiteral("lead.mp4"), 4.0, 1);
    engine().play();
    settle();
    // Past its stated length the player reads that length, and plays on.
    fake(estimated)->setCurrentTime(2.22);
    fake(lead)->reachEnd();
    EngineTestAccess::itemEnded(engine(), lead->player());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_FALSE(engine().busy()) << "the show ended while a video played on";
    EXPECT_TRUE(fake(estimated)->isPlaying());
    engine().tick();
    EXPECT_EQ(engine().currentTime(), 4.0);

    fake(estimated)->reachEnd(c.endedAt);
    EngineTestAccess::itemEnded(engine(), estimated->player());
    const double length = std::max(c.endedAt, 4.0);
    EXPECT_EQ(engine().duration(), length);
    EXPECT_EQ(engine().busy(), c.loop);
    EXPECT_EQ(engine().isPlaying(), c.loop) << "a start keeps the show playing";
    EXPECT_EQ(engine().currentTime(), c.loop ? 0 : length);
}

INSTANTIATE_TEST_SUITE_P(Table, PlaysOnPastItsEstimateTest, ::testing::Values(
    RunOnCase{"endsLaterAndStops", 5.0, false},
    RunOnCase{"endsLaterAndLoops", 5.0, true},
    RunOnCase{"endsAsLongAsTheMaster", 4.0, false}),
    [](const ::testing::TestParamInfo<RunOnCase> &row) { return std::string(row.param.name); });

// ---- Shown videos that fail ---------------------------------------------------------------

enum class FailsWhen {
    beforePlay,       // failed already when play is pressed
    whileOpening,     // the start waits for its opening, which fails
    whilePlaying,     // while every other video plays on
    afterOthersEnded, // while the show plays, once the other videos have reached their ends
};

struct ShowFailCase {
    const char *name;
    QList<double> lengths; // one shown video each, on monitors 0, 1, ...
    QList<int> failing;    // the ones whose players fail
    FailsWhen when;
    bool loop;
    // What the show is afterwards, once every start it asked for has settled.
    bool playing;
    double playhead;
    double duration;
    const char *message;
    friend void PrintTo(const ShowFailCase &c, std::ostream *os) { *os << c.name; }
};

class ShowFailTest : public TransportFixture, public ::testing::WithParamInterface<ShowFailCase> {
protected:
    // Lets queued reports arrive and every start they ask for settle.
    void drain()
    {
        for (int round = 0; round < 4; ++round) {
            processEvents();
            settle();
        }
    }
};

// A failed video never leads the show: the others play on and end or loop by their own length,
// and a show with nothing left that plays stops, says why, and never reports playing at 0:00
// with no length.
TEST_P(ShowFailTest, TheShowGoesOnWithoutTheFailedVideosOrStopsAndSaysWhy)
{
    const ShowFailCase &c = GetParam();
    engine().setLoop(c.loop);
    QList<VideoTrack *> videos;
    for (int i = 0; i < c.lengths.size(); ++i) {
        const QString name = QStringLiteral("v%1.mp4").arg(i + 1);
        const bool opening = c.when == FailsWhen::whileOpening && c.failing.contains(i);
        videos.append(opening ? TransportFixture::opening(name, i) : shown(name, c.lengths[i], i));
    }
    const auto fail = [&] {
        for (int i : c.failing)
            fake(videos[i])->setStatus(MediaPlayer::Status::failed);
        drain();
    };

    switch (c.when) {
    case FailsWhen::beforePlay:
        fail();
        engine().play();
        EXPECT_FALSE(engine().busy());
        break;
    case FailsWhen::whileOpening:
        engine().play();
        ASSERT_TRUE(engine().busy());
        fail();
        break;
    case FailsWhen::whilePlaying:
    case FailsWhen::afterOthersEnded:
        engine().play();
        settle();
        ASSERT_TRUE(engine().isPlaying());
        for (VideoTrack *video : std::as_const(videos))
            fake(video)->setCurrentTime(2);
        engine().tick();
        if (c.when == FailsWhen::afterOthersEnded) {
            for (int i = 0; i < videos.size(); ++i) {
                if (c.failing.contains(i))
                    continue;
                fake(videos[i])->reachEnd();
                EngineTestAccess::itemEnded(engine(), videos[i]->player());
            }
            ASSERT_TRUE(engine().isPlaying()) << "the end of a shorter video ended the show";
        }
        fail();
        break;
    }
    drain();
    engine().tick();

    EXPECT_EQ(engine().isPlaying(), c.playing);
    EXPECT_FALSE(engine().busy());
    EXPECT_DOUBLE_EQ(engine().currentTime(), c.playhead);
    EXPECT_EQ(engine().duration(), c.duration);
    EXPECT_EQ(engine().message().toStdString(), c.message);
    const QString state = engine().syncReport().section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(state, QStringLiteral("playing=%1 currentTime=%2 duration=%3")
                         .arg(c.playing ? QStringLiteral("true") : QStringLiteral("false"))
                         .arg(c.playhead, 0, 'f', 3)
                         .arg(c.duration, 0, 'f', 3));
    for (int i : c.failing)
        EXPECT_NE(engine().master(), videos[i]->player());

    // The videos that play on end the show, or loop it, by their own length.
    if (!engine().isPlaying())
        return;
    MediaPlayer *lead = engine().master();
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->duration(), c.duration);
    static_cast<FakeMediaPlayer *>(lead)->reachEnd();
    EngineTestAccess::itemEnded(engine(), lead);
    drain();
    EXPECT_EQ(engine().isPlaying(), c.loop);
    EXPECT_EQ(engine().currentTime(), c.loop ? 0 : c.duration);
}

constexpr const char *cannotPlayFirst = "“v1.mp4” can’t be played";
constexpr const char *noneCanPlay = "None of the shown videos can be played";

INSTANTIATE_TEST_SUITE_P(Table, ShowFailTest, ::testing::Values(
    ShowFailCase{"OnlyVideoWhilePlaying", {6}, {0}, FailsWhen::whilePlaying, false, false, 0, 0, cannotPlayFirst},
    ShowFailCase{"OnlyVideoWhilePlayingWithLoop", {6}, {0}, FailsWhen::whilePlaying, true, false, 0, 0, cannotPlayFirst},
    ShowFailCase{"BothWhilePlaying", {30, 60}, {1, 0}, FailsWhen::whilePlaying, true, false, 0, 0, noneCanPlay},
    ShowFailCase{"LongerWhileTheOtherPlaysOn", {30, 60}, {1}, FailsWhen::whilePlaying, false, true, 2, 30, ""},
    ShowFailCase{"LongerWhileTheOtherPlaysOnWithLoop", {30, 60}, {1}, FailsWhen::whilePlaying, true, true, 2, 30, ""},
    ShowFailCase{"LongerAfterTheOtherEnded", {30, 60}, {1}, FailsWhen::afterOthersEnded, false, false, 30, 30, ""},
    ShowFailCase{"LongerAfterTheOtherEndedWithLoop", {30, 60}, {1}, FailsWhen::afterOthersEnded, true, true, 0, 30, ""},
    ShowFailCase{"OnlyVideoBeforePlay", {6}, {0}, FailsWhen::beforePlay, true, false, 0, 0, cannotPlayFirst},
    ShowFailCase{"BothBeforePlay", {30, 60}, {0, 1}, FailsWhen::beforePlay, false, false, 0, 0, noneCanPlay},
    ShowFailCase{"BothBeforeHavingOpened", {30, 60}, {0, 1}, FailsWhen::whileOpening, false, false, 0, 0, noneCanPlay},
    ShowFailCase{"LongerBeforeHavingOpened", {30, 60}, {1}, FailsWhen::whileOpening, false, true, 0, 30, ""},
    ShowFailCase{"OnlyVideoBeforeHavingOpened", {6}, {0}, FailsWhen::whileOpening, false, false, 0, 0, cannotPlayFirst}),
    [](const ::testing::TestParamInfo<ShowFailCase> &row) { return std::string(row.param.name); });

// ---- A player that falls behind ---------------------------------------------------------

// Two videos started together; the test moves the clock on from the start's instant and says
// where the second player's picture stands.
class FallingBehindTest : public TransportFixture {
protected:
    void start(double secondDuration = 60)
    {
        first = shown(QStringLiteral("first.mp4"), 60);
        second = shown(QStringLiteral("second.mp4"), secondDuration, 1);
        setClock(1.0);
        engine().seekTo(2);
        playFrom(2);
    }

    // Plays from `from`, the playhead, and lets the start complete.
    void playFrom(double from)
    {
        ASSERT_EQ(engine().currentTime(), from);
        engine().play();
        settle();
        ASSERT_TRUE(engine().isPlaying());
        startedFrom = from;
    }

    void setClock(double seconds)
    {
        for (FakeMediaPlayer *player : players())
            player->setClockNow(qint64(std::llround(seconds * 1e9)));
    }

    // The show's clock at `showSeconds` (the first player in step), the second player showing `shown`.
    void tickAt(double showSeconds, double shown)
    {
        ASSERT_FALSE(fake(first)->starts.isEmpty());
        setClock(double(fake(first)->starts.last()) / 1e9 + showSeconds - startedFrom);
        fake(first)->setCurrentTime(showSeconds);
        fake(second)->setCurrentTime(showSeconds);
        fake(second)->setShownTime(shown);
        engine().tick();
    }

    VideoTrack *first = nullptr;
    VideoTrack *second = nullptr;
    double startedFrom = 0;
};

struct BehindCase {
    const char *name;
    double secondDuration;
    double showTime;
    double shown;
    const char *problem;
    friend void PrintTo(const BehindCase &c, std::ostream *os) { *os << c.name; }
};

class FallingBehindTableTest : public FallingBehindTest, public ::testing::WithParamInterface<BehindCase> {};

TEST_P(FallingBehindTableTest, TheCardSaysSoWhenThePictureStandsMoreThanASecondBehind)
{
    const BehindCase &c = GetParam();
    start(c.secondDuration);
    tickAt(c.showTime, c.shown);
    EXPECT_EQ(second->problemText().toStdString(), c.problem);
    EXPECT_EQ(first->problemText(), QString());
    EXPECT_FALSE(second->problem().has_value()); // it can play: the session counts no problem
}

INSTANTIATE_TEST_SUITE_P(Table, FallingBehindTableTest, ::testing::Values(
    BehindCase{"inStep", 60, 10.0, 10.0, ""},
    BehindCase{"aFrameBehind", 60, 10.0, 9.96, ""},
    BehindCase{"justUnderASecond", 60, 10.0, 9.05, ""},
    BehindCase{"behind", 60, 10.0, 8.6, "Can’t keep up: 1.4 s behind"},
    BehindCase{"frozenSinceTheStart", 60, 10.0, 2.0, "Can’t keep up: 8.0 s behind"},
    // A shorter video stands at its own end while the show runs on.
    BehindCase{"atItsOwnEnd", 8, 10.0, 8.0, ""},
    BehindCase{"behindBeforeItsEnd", 8, 10.0, 6.5, "Can’t keep up: 1.5 s behind"}),
    [](const ::testing::TestParamInfo<BehindCase> &row) { return std::string(row.param.name); });

// The line stays until the player is clearly back in step, and goes at a pause or a new start;
// a player that fails says why it cannot play instead.
TEST_F(FallingBehindTest, TheLineClearsOnceCaughtUpOrStartedAgainAndAFailureComesFirst)
{
    start();
    tickAt(10.0, 8.5);
    EXPECT_EQ(second->problemText(), QStringLiteral("Can’t keep up: 1.5 s behind"));
    tickAt(10.5, 9.8);
    EXPECT_EQ(second->problemText(), QStringLiteral("Can’t keep up: 0.7 s behind"));
    tickAt(11.0, 10.6);
    EXPECT_EQ(second->problemText(), QString());

    tickAt(12.0, 10.5);
    ASSERT_FALSE(second->problemText().isEmpty());
    engine().pause();
    engine().tick();
    EXPECT_EQ(second->problemText(), QString());

    playFrom(12.0);
    tickAt(14.0, 12.0);
    ASSERT_FALSE(second->problemText().isEmpty());
    engine().seekTo(3); // starts again, in step
    engine().tick();
    EXPECT_EQ(second->problemText(), QString());
    settle();
    startedFrom = 3;
    tickAt(3.5, 3.5);
    EXPECT_EQ(second->problemText(), QString());

    tickAt(6.0, 4.0);
    ASSERT_FALSE(second->problemText().isEmpty());
    fake(second)->setStatus(MediaPlayer::Status::failed);
    processEvents();
    EXPECT_EQ(second->problemText(), QStringLiteral("This format can’t be played"));
    engine().tick();
    EXPECT_EQ(second->problemText(), QStringLiteral("This format can’t be played"));
}

// Once the show's clock has passed a player's end, a player that fell behind draws none of the
// frames it has left: its picture would stay frozen mid-clip. At its own end, and at the show's,
// it is brought to its last frame; a loop takes it in with the others.
struct LeftBehindCase {
    const char *name;
    double secondDuration; // the first video, the master, lasts 60 s
    bool loop;
    double seekAtTheEnd; // where the second player is sought when its end or the show's comes
    friend void PrintTo(const LeftBehindCase &c, std::ostream *os) { *os << c.name; }
};

class LeftBehindTest : public FallingBehindTest, public ::testing::WithParamInterface<LeftBehindCase> {};

TEST_P(LeftBehindTest, APlayerLeftBehindIsNotLeftFrozenMidClip)
{
    const LeftBehindCase &c = GetParam();
    engine().setLoop(c.loop);
    start(c.secondDuration);
    tickAt(c.secondDuration - 1, c.secondDuration - 9);
    ASSERT_TRUE(second->problemText().startsWith(QStringLiteral("Can’t keep up")));
    fake(second)->seeks.clear();

    VideoTrack *ending = c.secondDuration < 60 ? second : first;
    fake(ending)->reachEnd();
    EngineTestAccess::itemEnded(engine(), ending->player());

    EXPECT_EQ(fake(second)->seeks, QList<double>{c.seekAtTheEnd});
    EXPECT_EQ(engine().isPlaying(), ending == second || c.loop);
    if (ending == first && !c.loop) {
        EXPECT_FALSE(fake(second)->isPlaying()) << "plays on after the show stopped";
        EXPECT_EQ(engine().currentTime(), 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LeftBehindTest, ::testing::Values(
    LeftBehindCase{"whenTheShowStops", 60, false, 59.95},
    LeftBehindCase{"whenTheShowLoops", 60, true, 0},
    LeftBehindCase{"atItsOwnEndWhileTheShowPlaysOn", 30, false, 29.95}),
    [](const ::testing::TestParamInfo<LeftBehindCase> &row) { return std::string(row.param.name); });

TEST_F(TransportTest, StopLeavesEveryPlayerAndThePlayheadAtZero)
{
    VideoTrack *a = shown(QStringLiteral("a.mp4"), 60);
    VideoTrack *offScreen = track(QStringLiteral("off.mp4"));
    engine().seekTo(30);
    engine().play();
    settle();
    engine().stop();
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(engine().currentTime(), 0);
    EXPECT_EQ(fake(a)->seeks.last(), 0);
    EXPECT_EQ(fake(offScreen)->seeks.last(), 0);
    EXPECT_FALSE(fake(a)->isPlaying());
}

} // namespace
