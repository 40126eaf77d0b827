// Firing the cues that fall due while a show plays: the timer that wakes at each boundary, and
// the watermark that makes each cue fire once per pass.
#include "CueFiringTimer.h"
#include "CueShow.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// ---- The timer on its own, with a master that follows the fake clock exactly --------------

class CueFiringTimerTest : public ::testing::Test {
protected:
    using Sample = CueFiringTimer::Sample;

    CueFiringTimerTest()
        : timer(clock, [this] { return probe(); }, [this] { return next(); }, [this] { fire(); })
    {
    }

    // The master runs from `position` at clock time `since`, or stands at `position`.
    Sample probe()
    {
        ++looks;
        if (stopped)
            return {Sample::State::stopped, 0};
        if (runningSince && clock.now() >= *runningSince)
            return {Sample::State::running, position + (clock.now() - *runningSince)};
        return {Sample::State::running, position};
    }

    // The first boundary above the watermark.
    std::optional<double> next() const
    {
        for (double boundary : boundaries) {
            if (boundary > watermark)
                return boundary;
        }
        return std::nullopt;
    }

    void fire()
    {
        const double at = probe().position;
        firedAt.append(at);
        watermark = at + 0.06;
    }

    FakeClock clock;
    CueFiringTimer timer;
    bool stopped = false;
    double position = 0;
    std::optional<double> runningSince;
    QList<double> boundaries;
    double watermark = -1;
    QList<double> firedAt;
    int looks = 0;
};

TEST_F(CueFiringTimerTest, WakesAtEachBoundaryNotBefore)
{
    boundaries = {0.3, 0.7, 0.72, 2.0};
    runningSince = clock.now();
    timer.restart();
    clock.advance(3);
    // 0.72 lies within the look-ahead of 0.7 and leaves with it.
    ASSERT_EQ(firedAt.size(), 3);
    EXPECT_NEAR(firedAt[0], 0.3, 0.0005);
    EXPECT_NEAR(firedAt[1], 0.7, 0.0005);
    EXPECT_NEAR(firedAt[2], 2.0, 0.0005);
    // Between boundaries it looks at most every longestWait, not continuously.
    EXPECT_LE(looks, int(3 / CueFiringTimer::longestWait) + 10);
}

TEST_F(CueFiringTimerTest, AMasterStandingOnABoundaryFiresItOnlyOnceItRuns)
{
    // A start's lead-in: the master reports the start position until the common instant.
    position = 5.0;
    boundaries = {5.0};
    watermark = 4.999;
    runningSince = clock.now() + 0.1;
    timer.restart();
    clock.advance(0.099);
    EXPECT_TRUE(firedAt.isEmpty());
    clock.advance(0.01);
    ASSERT_EQ(firedAt.size(), 1);
    EXPECT_LE(firedAt[0] - 5.0, CueFiringTimer::standingPoll + 0.0005);
}

TEST_F(CueFiringTimerTest, AJumpPastABoundaryIsNotTakenForRunning)
{
    position = 1.0;
    runningSince = clock.now();
    boundaries = {8.0};
    watermark = 0.999;
    timer.restart();
    clock.advance(0.02);
    // A seek lands past the boundary and the master stands there.
    position = 9.0;
    runningSince.reset();
    clock.advance(0.2);
    EXPECT_TRUE(firedAt.isEmpty());
    runningSince = clock.now();
    clock.advance(0.01);
    EXPECT_EQ(firedAt.size(), 1);
}

TEST_F(CueFiringTimerTest, StopsWhenTheMasterStopsAndNeverFiresInsideRestart)
{
    boundaries = {0.05};
    runningSince = clock.now();
    timer.restart();
    EXPECT_EQ(looks, 0);
    EXPECT_TRUE(timer.isArmed());
    stopped = true;
    clock.advance(1);
    EXPECT_TRUE(firedAt.isEmpty());
    EXPECT_FALSE(timer.isArmed());
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(CueFiringTimerTest, AFiringThatFiresNothingDoesNotSpin)
{
    boundaries = {0.1};
    runningSince = clock.now();
    // A firing that leaves the watermark where it was.
    CueFiringTimer stubborn(clock, [this] { return probe(); }, [this] { return next(); }, [this] { firedAt.append(0); });
    stubborn.restart();
    clock.advance(1);
    EXPECT_LE(firedAt.size(), int(1 / CueFiringTimer::longestWait) + 2);
}

// ---- The engine's firing with a fake master ----------------------------------------------

struct FiringCase {
    const char *name;
    QList<LightCue> cues;
    double offsetMs;
    double from;    // where the master starts running; the watermark stays at its start value
    double seconds; // how long it runs
    QList<FiredNote> expected;
};

void PrintTo(const FiringCase &c, std::ostream *out) { *out << c.name; }

class CueFiringTableTest : public ::testing::TestWithParam<FiringCase> {};

TEST_P(CueFiringTableTest, FiresEachCueOnceAtItsTime)
{
    const FiringCase &c = GetParam();
    CueShow show;
    show.engine->setLightOffsetMs(c.offsetMs);
    show.engine->setCues(c.cues);
    show.runFrom(c.from);
    show.run(c.seconds);
    EXPECT_TRUE(sameFirings(show.fired, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, CueFiringTableTest, ::testing::Values(
    FiringCase{"cue at 0 is woken at 0.05", {cueAt(0, 1)}, 0, 0, 0.3, {{noteOf(1), 0.05}}},
    FiringCase{"cue at its time", {cueAt(0.5, 2)}, 0, 0, 1, {{noteOf(2), 0.5}}},
    FiringCase{"cues 30 ms apart fire together in time order",
               {cueAt(1.03, 2), cueAt(1.0, 1)}, 0, 0.9, 0.3, {{noteOf(1), 1.0}, {noteOf(2), 1.0}}},
    FiringCase{"cues 100 ms apart fire apart",
               {cueAt(1.0, 1), cueAt(1.1, 2)}, 0, 0.9, 0.3, {{noteOf(1), 1.0}, {noteOf(2), 1.1}}},
    FiringCase{"offset -500 ms fires early", {cueAt(10, 3)}, -500, 9, 1.5, {{noteOf(3), 9.5}}},
    FiringCase{"offset +500 ms fires late", {cueAt(2, 3)}, 500, 1.8, 1, {{noteOf(3), 2.5}}},
    FiringCase{"offset pulling a cue before 0 wakes at 0.05", {cueAt(0.2, 4)}, -500, 0, 0.2, {{noteOf(4), 0.05}}},
    FiringCase{"a non-finite offset reads as 0", {cueAt(0.5, 5)}, std::numeric_limits<double>::quiet_NaN(),
               0, 1, {{noteOf(5), 0.5}}},
    FiringCase{"same button twice toggles twice", {cueAt(0.3, 1), cueAt(0.3, 1)}, 0, 0, 0.5,
               {{noteOf(1), 0.3}, {noteOf(1), 0.3}}},
    FiringCase{"a cue with a non-finite time never fires",
               {cueAt(std::numeric_limits<double>::infinity(), 1), cueAt(0.2, 2)}, 0, 0, 0.5, {{noteOf(2), 0.2}}}));

TEST(CueFiringTest, APlaylistNeverFiresByItselfButFiresByHand)
{
    CueShow show;
    show.engine->setIsPlaylist(true);
    show.engine->setCues({cueAt(0.2, 1), cueAt(0.4, 2)});
    show.runFrom(0);
    show.run(1);
    EXPECT_TRUE(show.fired.isEmpty());
    show.engine->fireLight(3);
    show.collect();
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(3), 1.0}}));
}

TEST(CueFiringTest, PausingStopsTheTimerAndPlayingAgainResumesIt)
{
    CueShow show;
    show.engine->setCues({cueAt(0.5, 1), cueAt(1.5, 2)});
    show.runFrom(0);
    show.run(0.7);
    show.player->pause();
    show.engine->setIsPlaying(false);
    show.run(0.3); // long enough for the flash of the first cue to end
    EXPECT_EQ(show.fixture.clock.pending(), 0);
    show.player->play();
    show.engine->setIsPlaying(true);
    show.run(1);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 0.5}, {noteOf(2), 1.5}}));
}

TEST(CueFiringTest, ANewMasterTakesOverAtTheReschedule)
{
    CueShow show;
    show.engine->setCues({cueAt(0.5, 1)});
    show.runFrom(0);
    show.run(0.1);
    // A longer video is shown: it becomes the master and the cues follow it.
    VideoTrack *longer = show.fixture.addTrack(QStringLiteral("longer.mp4"));
    show.fixture.showOnScreen(longer);
    FakeMediaPlayer *other = EngineFixture::fake(longer);
    other->setReady(120);
    processEvents();
    other->setCurrentTime(0.45);
    other->play();
    show.engine->scheduleCues();
    show.fixture.clock.advance(0.04);
    EXPECT_TRUE(show.fixture.midi.presses.isEmpty());
    other->setCurrentTime(0.5);
    show.fixture.clock.advance(0.02);
    EXPECT_EQ(show.fixture.midi.presses.size(), 1);
}

TEST(CueFiringTest, OffsetChangeReschedulesButKeepsTheWatermark)
{
    CueShow show;
    show.engine->setCues({cueAt(1.0, 1), cueAt(2.0, 2)});
    show.runFrom(0);
    show.run(1.2); // cue 1 fired at 1.0; the watermark is 1.06
    // Cue 2 now falls due at 2.3; cue 1 at 1.3 lies above the watermark and fires again.
    show.engine->setLightOffsetMs(300);
    show.run(1.3);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 1.0}, {noteOf(1), 1.3}, {noteOf(2), 2.3}}));
}

TEST(CueFiringTest, NothingFiresWithoutAMasterOrWhilePaused)
{
    CueShow show;
    show.engine->setCues({cueAt(0.1, 1)});
    show.player->setCurrentTime(1);
    show.engine->fireDueCues();
    EXPECT_TRUE(show.fixture.midi.presses.isEmpty());

    EngineFixture bare;
    PlayerEngine &engine = bare.make();
    engine.setCues({cueAt(0.1, 1)});
    engine.setIsPlaying(true);
    engine.fireDueCues();
    bare.clock.advance(1);
    EXPECT_TRUE(bare.midi.presses.isEmpty());
}

// ---- With the transport's starts and seeks ---------------------------------------------------

TEST(CueFiringWithStartsTest, ASeekForwardWhilePlayingSkipsTheCuesPassedOver)
{
    CueShow show;
    show.engine->setCues({cueAt(1, 1), cueAt(2, 2), cueAt(3, 3), cueAt(4, 4)});
    show.play();
    show.run(1.5);
    show.seek(3.5);
    show.run(1.0);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 1.0}, {noteOf(4), 4.0}}));
}

TEST(CueFiringWithStartsTest, ASeekBackWhilePlayingFiresTheCuesAgain)
{
    CueShow show;
    show.engine->setCues({cueAt(1, 1), cueAt(2, 2)});
    show.play();
    show.run(2.5);
    show.seek(0.5);
    show.run(2.0);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 1.0}, {noteOf(2), 2.0}, {noteOf(1), 1.0}, {noteOf(2), 2.0}}));
}

TEST(CueFiringWithStartsTest, EveryLoopFiresEveryCueAgain)
{
    CueShow show(3);
    show.engine->setLoop(true);
    show.engine->setCues({cueAt(0, 1), cueAt(2.5, 2)});
    show.play();
    show.run(6.3);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 0.05}, {noteOf(2), 2.5}, {noteOf(1), 0.05}, {noteOf(2), 2.5}}));
}

TEST(CueFiringWithStartsTest, ACueAtTheStartingPointLeavesAtTheCommonInstantNotBefore)
{
    CueShow show;
    show.engine->setCues({cueAt(2, 1)});
    show.seek(2);
    show.play();
    show.run(0.09); // the players wait 0.1 s for their common instant
    EXPECT_TRUE(show.fired.isEmpty());
    show.run(0.02);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 2.0}}));
}

struct OffsetStartCase {
    const char *name;
    double offsetMs;
    double from;
    QList<FiredNote> expected;
};

void PrintTo(const OffsetStartCase &c, std::ostream *out) { *out << c.name; }

class OffsetStartTest : public ::testing::TestWithParam<OffsetStartCase> {};

// Cues at 9.7 (button 1) and 10 (button 2); a start from `from` fires the cues from the
// starting point on, each at its time plus the offset.
TEST_P(OffsetStartTest, FiresTheCuesFromTheStartingPointOn)
{
    const OffsetStartCase &c = GetParam();
    CueShow show;
    show.engine->setLightOffsetMs(c.offsetMs);
    show.engine->setCues({cueAt(9.7, 1), cueAt(10, 2)});
    show.seek(c.from);
    show.play();
    show.run(1.8);
    EXPECT_TRUE(sameFirings(show.fired, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, OffsetStartTest, ::testing::Values(
    OffsetStartCase{"no offset", 0, 9, {{noteOf(1), 9.7}, {noteOf(2), 10}}},
    OffsetStartCase{"-500 ms", -500, 9, {{noteOf(1), 9.2}, {noteOf(2), 9.5}}},
    OffsetStartCase{"+500 ms", 500, 9, {{noteOf(1), 10.2}, {noteOf(2), 10.5}}},
    // The cue at 9.7 lies before the starting point; its late firing time does not count.
    OffsetStartCase{"+500 ms from 9.8", 500, 9.8, {{noteOf(2), 10.5}}},
    // Both lie after the starting point and are due already: they leave as soon as the master runs.
    OffsetStartCase{"-500 ms from 9.6", -500, 9.6, {{noteOf(1), 9.6}, {noteOf(2), 9.6}}}));

TEST(CueFiringWithStartsTest, ACueRecordedWhilePausedFiresWhenPlayingPassesIt)
{
    CueShow show;
    show.seek(0.5);
    show.engine->setRecordCues(true);
    show.engine->lightKey(1);
    show.collect();
    show.seek(0.2);
    show.play();
    show.run(0.5);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 0.5}, {noteOf(1), 0.5}}));
}

TEST(CueFiringWithStartsTest, ACueRecordedJustAfterASeekBackIsNotFiredTwice)
{
    CueShow show;
    show.engine->setCues({cueAt(1, 1), cueAt(3, 3)});
    show.play();
    show.run(1.5);
    show.seek(0.2); // lowers the watermark before any firing of the new pass
    show.run(0.4);  // 0.1 s to the common instant, then the master runs to 0.5
    show.engine->setRecordCues(true);
    show.engine->lightKey(2);
    show.collect();
    show.run(2.7);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 1.0}, {noteOf(2), 0.5}, {noteOf(1), 1.0}, {noteOf(3), 3.0}}));
}

} // namespace
