// Firing the cues that fall due while a show plays: the pass laid out ahead, handed to the MIDI
// output as a schedule on the players' clock, and the watermark that makes each cue fire once
// per pass.
#include "CuePlan.h"
#include "CueShow.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// ---- The pass laid out ahead ----------------------------------------------------------------

struct PlanCase {
    const char *name;
    QList<LightCue> cues;
    double watermark;
    double from;
    double until;
    QList<std::pair<double, int>> groups; // position, number of cues
};

void PrintTo(const PlanCase &c, std::ostream *out) { *out << c.name; }

class CuePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(CuePlanTest, GroupsTheCuesAsTheWakesWouldFireThem)
{
    const PlanCase &c = GetParam();
    const QList<CueGroup> groups = CuePlan::groups(c.cues, c.watermark, 0, c.from, c.until);
    ASSERT_EQ(groups.size(), c.groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        EXPECT_DOUBLE_EQ(groups[i].position, c.groups[i].first) << "group " << i;
        EXPECT_EQ(groups[i].cues.size(), c.groups[i].second) << "group " << i;
        EXPECT_DOUBLE_EQ(groups[i].watermark, groups[i].position + CuePlan::lookAhead) << "group " << i;
    }
}

constexpr double never = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Table, CuePlanTest, ::testing::Values(
    PlanCase{"a cue at 0 is woken at 0.05", {cueAt(0, 1)}, -0.001, 0, never, {{0.05, 1}}},
    PlanCase{"cues within the look-ahead leave together", {cueAt(1.03, 2), cueAt(1.0, 1), cueAt(1.2, 3)},
             -1, 0, never, {{1.0, 2}, {1.2, 1}}},
    PlanCase{"cues at or below the watermark are left out", {cueAt(1.0, 1), cueAt(2.0, 2)}, 1.0, 0, never, {{2.0, 1}}},
    PlanCase{"cues between the watermark and the master leave at once", {cueAt(1.0, 1), cueAt(1.5, 2)},
             0.9, 1.4, never, {{1.4, 1}, {1.5, 1}}},
    PlanCase{"cues beyond the master's end are never reached", {cueAt(1.0, 1), cueAt(3.5, 2)}, -1, 0, 3, {{1.0, 1}}},
    PlanCase{"a cue at the end is", {cueAt(3.0, 1)}, -1, 0, 3, {{3.0, 1}}},
    PlanCase{"a cue with a non-finite time never leaves", {cueAt(never, 1), cueAt(0.2, 2)}, -1, 0, never, {{0.2, 1}}}));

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

TEST(CueFiringTest, PausingTakesTheScheduleBackAndPlayingAgainHandsItOver)
{
    CueShow show;
    show.engine->setCues({cueAt(0.5, 1), cueAt(1.5, 2)});
    show.runFrom(0);
    show.run(0.7);
    EXPECT_EQ(show.fixture.midi.scheduled.size(), 1u);
    show.player->pause();
    show.engine->setIsPlaying(false);
    EXPECT_TRUE(show.fixture.midi.scheduled.empty());
    show.run(1.0); // the clock passes the moment cue 2 had while playing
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
    // A longer video is shown: it becomes the master and the cues follow its position, 0.2 s
    // before the cue where the old master was 0.4 s before it.
    VideoTrack *longer = show.fixture.addTrack(QStringLiteral("longer.mp4"));
    show.fixture.showOnScreen(longer);
    FakeMediaPlayer *other = EngineFixture::fake(longer);
    other->setReady(120);
    processEvents();
    other->setClockNow(show.player->clockNow());
    other->setCurrentTime(0.3);
    other->play();
    show.engine->scheduleCues();
    show.run(0.19);
    EXPECT_TRUE(show.fixture.midi.presses.isEmpty());
    show.run(0.02);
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

TEST(CueFiringTest, EditsWhilePlayingHandOverANewScheduleAndNothingStaleLeaves)
{
    CueShow show;
    const LightCue moved = cueAt(1.0, 1);
    const LightCue deleted = cueAt(1.2, 2);
    show.engine->setCues({moved, deleted, cueAt(1.4, 3)});
    show.runFrom(0);
    show.run(0.5);
    show.engine->moveCue(moved.id, 1.6);
    show.engine->deleteCue(deleted.id);
    show.engine->setLightNote(3, 90);
    show.engine->setMidiSendNoteOff(true);
    show.run(1.5);
    EXPECT_TRUE(sameFirings(show.fired, {{90, 1.4}, {noteOf(1), 1.6}}));
    ASSERT_EQ(show.fixture.midi.presses.size(), 2);
    EXPECT_TRUE(show.fixture.midi.presses[0].noteOff);
    EXPECT_EQ(show.engine->lightNoteOn().value(90), true);
}

TEST(CueFiringTest, NotesSentBeforeTheEngineHeardOfThemAreCountedNotSentAgain)
{
    CueShow show;
    show.engine->setCues({cueAt(1.0, 1), cueAt(2.0, 2)});
    show.runFrom(0);
    show.run(0.9);
    // The output sends cue 1 while the main thread is busy elsewhere; before the report arrives,
    // an edit hands over a new schedule.
    show.fixture.midi.advanceTo(show.player->clockNow() + 150'000'000);
    ASSERT_EQ(show.fixture.midi.presses.size(), 1);
    show.engine->setLightOffsetMs(0);
    EXPECT_EQ(show.engine->lightNoteOn().value(noteOf(1)), true);
    EXPECT_EQ(show.engine->lastFired(), 1);
    ASSERT_EQ(show.fixture.midi.scheduled.size(), 1u);
    EXPECT_EQ(show.fixture.midi.scheduled.front().notes, std::vector<quint8>{quint8(noteOf(2))});
    show.run(1.5);
    EXPECT_EQ(show.fixture.midi.presses.size(), 2);
    EXPECT_EQ(show.engine->lightNoteOn().value(noteOf(1)), true);
}

TEST(CueFiringTest, NothingIsScheduledWithoutAMasterOrWhilePaused)
{
    CueShow show;
    show.engine->setCues({cueAt(0.1, 1)});
    show.run(1);
    EXPECT_TRUE(show.fixture.midi.scheduled.empty());
    EXPECT_TRUE(show.fixture.midi.presses.isEmpty());

    EngineFixture bare;
    PlayerEngine &engine = bare.make();
    engine.setCues({cueAt(0.1, 1)});
    engine.setIsPlaying(true);
    EXPECT_TRUE(bare.midi.scheduled.empty());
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
