// Undo and redo of cue edits: whole-list snapshots, at most 200.
#include "CueShow.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The fixture member is declared before the engine reference, so it is constructed first and
// make() can run in the initialiser list; every test gets a fresh engine with empty undo and redo
// stacks.
class CueUndoTest : public ::testing::Test {
protected:
    CueUndoTest() : engine(fixture.make()) {}

    // Cue times in the order cues() returns them; the first test shows that this order follows
    // time, since moving the first cue from 1 to 3 puts it last.
    QList<double> times() const
    {
        QList<double> list;
        for (const LightCue &cue : engine.cues())
            list.append(cue.time);
        return list;
    }

    EngineFixture fixture;
    PlayerEngine &engine;
};

TEST_F(CueUndoTest, UndoAndRedoStepThroughWholeLists)
{
    // Three edits leave three snapshots, the list before each add and before the move, so three
    // undos reach the empty list.
    QSignalSpy canUndo(&engine, &PlayerEngine::canUndoCuesChanged);
    QSignalSpy canRedo(&engine, &PlayerEngine::canRedoCuesChanged);
    engine.setCurrentTime(1);
    engine.addCueAtPlayhead(1);
    engine.setCurrentTime(2);
    engine.addCueAtPlayhead(2);
    const QUuid first = engine.cues()[0].id;
    engine.moveCue(first, 3);
    EXPECT_EQ(times(), (QList<double>{2, 3}));

    engine.undoCues();
    EXPECT_EQ(times(), (QList<double>{1, 2}));
    // The restored cue keeps its id, so a snapshot holds the cues as they were rather than new
    // ones at the same times.
    EXPECT_EQ(engine.cues()[0].id, first);
    EXPECT_EQ(engine.message(), QStringLiteral("Undo — light cues restored"));
    EXPECT_TRUE(engine.canRedoCues());
    engine.undoCues();
    engine.undoCues();
    EXPECT_TRUE(engine.cues().isEmpty());
    EXPECT_FALSE(engine.canUndoCues());

    engine.redoCues();
    EXPECT_EQ(times(), (QList<double>{1}));
    EXPECT_EQ(engine.message(), QStringLiteral("Redo"));
    engine.redoCues();
    engine.redoCues();
    EXPECT_EQ(times(), (QList<double>{2, 3}));
    EXPECT_FALSE(engine.canRedoCues());
    EXPECT_TRUE(engine.canUndoCues());
    // Each flag is announced only when it flips.
    EXPECT_EQ(canUndo.count(), 3);
    // Undo flips on at the first add, off at the third undo and on at the first redo, three in
    // all; redo flips on at the first undo and off at the third redo, two.
    EXPECT_EQ(canRedo.count(), 2);
}

TEST_F(CueUndoTest, EmptyStacksDoNothingAndSayNothing)
{
    engine.setMessage(QStringLiteral("before"));
    engine.undoCues();
    engine.redoCues();
    EXPECT_EQ(engine.message(), QStringLiteral("before"));
    EXPECT_TRUE(engine.cues().isEmpty());
}

TEST_F(CueUndoTest, OnlyTheLast200EditsCanBeUndone)
{
    // 201 adds would leave 201 snapshots, but only the newest 200 are kept.
    for (int i = 1; i <= 201; ++i) {
        engine.setCurrentTime(i);
        engine.addCueAtPlayhead(1);
    }
    int undone = 0;
    while (engine.canUndoCues()) {
        engine.undoCues();
        ++undone;
    }
    EXPECT_EQ(undone, 200);
    // The oldest snapshot (no cues) fell off: one cue remains.
    EXPECT_EQ(times(), (QList<double>{1}));
    // Undo and redo move lists between the stacks; together they never exceed 200.
    int redone = 0;
    while (engine.canRedoCues()) {
        engine.redoCues();
        ++redone;
    }
    // All 200 undone lists come back through redo, ending at the 201 cues added.
    EXPECT_EQ(redone, 200);
    EXPECT_EQ(engine.cues().size(), 201);
}

TEST_F(CueUndoTest, AnEditAfterAnUndoEmptiesRedo)
{
    engine.addCueAtPlayhead(1);
    engine.addCueAtPlayhead(2);
    engine.undoCues();
    ASSERT_TRUE(engine.canRedoCues());
    // Clearing counts as an edit, so it empties the redo stack and the redo after it finds
    // nothing.
    engine.clearCues();
    EXPECT_FALSE(engine.canRedoCues());
    engine.redoCues();
    EXPECT_TRUE(engine.cues().isEmpty());
}

TEST_F(CueUndoTest, FiringAndPresetsTakeNoSnapshotAndResetEmptiesBoth)
{
    engine.fireLight(1);
    engine.lightKey(1); // recording is off
    engine.applyLightPreset(PlayerEngine::LightPreset::triggers);
    EXPECT_FALSE(engine.canUndoCues());

    // Two adds and an undo leave one cue with one snapshot on each stack; after resetUndo the next
    // undo changes nothing.
    engine.addCueAtPlayhead(1);
    engine.addCueAtPlayhead(1);
    engine.undoCues();
    engine.resetUndo();
    EXPECT_FALSE(engine.canUndoCues());
    EXPECT_FALSE(engine.canRedoCues());
    engine.undoCues();
    EXPECT_EQ(engine.cues().size(), 1);
}

} // namespace
