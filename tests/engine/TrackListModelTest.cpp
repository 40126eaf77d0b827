/*
 * Checks the track list model that the engine exposes: appends, removals and moves must reach
 * views as row signals, never as resets, and a whole new session as exactly one reset. SetUp
 * builds an engine with tracks a, b and c, so every test starts from the order a, b, c, and
 * `order()` reads the model's current list. Changes are made through the engine or the fixture,
 * and the model is only observed through its signals and data.
 */
#include "EngineFixture.h"
#include "TrackListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace {

class TrackListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerEngine &engine = fixture.make();
        a = fixture.addTrack(QStringLiteral("a.mp4"));
        b = fixture.addTrack(QStringLiteral("b.mp4"));
        c = fixture.addTrack(QStringLiteral("c.mp4"));
        model = engine.trackModel();
    }

    QList<VideoTrack *> order() const { return model->tracks(); }

    EngineFixture fixture;
    TrackListModel *model = nullptr;
    VideoTrack *a = nullptr;
    VideoTrack *b = nullptr;
    VideoTrack *c = nullptr;
};

TEST_F(TrackListModelTest, AppendAndRemoveAreRowSignalsNotResets)
{
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy count(model, &TrackListModel::countChanged);

    VideoTrack *d = fixture.addTrack(QStringLiteral("d.mp4"));
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row: d follows three tracks, so it lands at row
    // 3.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(model->data(model->index(3), TrackListModel::TrackRole).value<VideoTrack *>(), d);

    fixture.engine->removeTrackAt(1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(order(), (QList<VideoTrack *>{a, c, d}));
    EXPECT_EQ(reset.count(), 0);
    // One countChanged for the append and one for the removal.
    EXPECT_EQ(count.count(), 2);
}

struct MoveCase {
    int from;
    int to;
    const char *result;
};

// Gives each table row a readable name in test output.
void PrintTo(const MoveCase &c, std::ostream *out) { *out << c.from << " to " << c.to; }

class TrackListMoveTest : public TrackListModelTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TrackListMoveTest, MoveReportsQtDestinationAndEndsAtTheIndex)
{
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    fixture.engine->moveTrackRow(GetParam().from, GetParam().to);
    QString names;
    for (VideoTrack *t : order())
        names += t->fileName().left(1);
    EXPECT_EQ(names.toStdString(), GetParam().result);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), GetParam().from);
    const int to = GetParam().to;
    // Argument 4 is Qt's destination row, which counts rows of the list before the move: moving
    // row 0 to 2 in abc gives bca, and Qt reports destination 3.
    EXPECT_EQ(moved.at(0).at(4).toInt(), to > GetParam().from ? to + 1 : to);
}

// Both adjacent swaps give bac, in each direction.
INSTANTIATE_TEST_SUITE_P(Table, TrackListMoveTest, ::testing::Values(
    MoveCase{0, 2, "bca"}, MoveCase{2, 0, "cab"}, MoveCase{0, 1, "bac"}, MoveCase{1, 0, "bac"}));

TEST_F(TrackListModelTest, MovesOutsideTheListAreIgnored)
{
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    // Row 3 is past the end of three rows, -1 is before the start, and 1 to 1 moves nothing.
    fixture.engine->moveTrackRow(0, 3);
    fixture.engine->moveTrackRow(-1, 0);
    fixture.engine->moveTrackRow(1, 1);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(order(), (QList<VideoTrack *>{a, b, c}));
}

TEST_F(TrackListModelTest, ReplacingTheSessionResetsOnceAndDeletesDroppedTracks)
{
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QPointer<VideoTrack> dropped = a;
    auto *fresh = new VideoTrack(fixture.videoFile(QStringLiteral("e.mp4")), fixture.players);
    fixture.engine->setTracks({c, fresh});
    EXPECT_EQ(reset.count(), 1);
    // The engine takes ownership of the track it was given.
    EXPECT_EQ(fresh->parent(), fixture.engine.get());
    // Dropped tracks are deleted only when deferred deletions are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dropped.isNull());
    EXPECT_EQ(order(), (QList<VideoTrack *>{c, fresh}));
}

TEST_F(TrackListModelTest, TheTickChangesNoRows)
{
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    fixture.showOnScreen(a);
    EngineFixture::fake(a)->setReady(30);
    // Lets the player's queued ready report arrive before ticking.
    processEvents();
    for (int i = 0; i < 5; ++i) {
        EngineFixture::fake(a)->setCurrentTime(i);
        fixture.engine->tick();
    }
    EXPECT_EQ(fixture.engine->currentTime(), 4);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
