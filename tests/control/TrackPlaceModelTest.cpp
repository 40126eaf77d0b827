// The screens area's track model: its rows are the engine's tracks in order, and a view that
// keeps the places it was told (as a lazy view keeps its made rows) reads every row's true place
// after inserts, removals, moves and a whole new list.
#include "EngineFixture.h"
#include "TrackPlaceModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace {

constexpr int trackRole = TrackPlaceModel::TrackRole;
constexpr int positionRole = TrackPlaceModel::PositionRole;

// What a view holds of each row it made: the row, and the place it read when it was last told.
struct MadeRow {
    QPersistentModelIndex row;
    // The place read from PositionRole when the row was made, updated only by a dataChanged that
    // covers the row.
    int shownPlace = -1;
};

// A named change applied to the engine after the view's rows have been made.
struct ChangeCase {
    const char *name;
    std::function<void(EngineFixture &)> change;
};

void PrintTo(const ChangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TrackPlaceModelTest : public ::testing::TestWithParam<ChangeCase> {
protected:
    // The six tracks are added before setEngine, so the model starts with six rows without any
    // insert signals.
    TrackPlaceModelTest()
    {
        fixture.make();
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4", "f.mp4"})
            fixture.addTrack(QString::fromLatin1(name));
        model.setEngine(fixture.engine.get());
    }

    // Every row of the model, read as a view reads it, against the engine's list.
    void expectRowsAreTheTracks(const std::string &when) const
    {
        const QList<VideoTrack *> &tracks = fixture.engine->tracks();
        // An ASSERT inside a void helper returns only from the helper. A row count mismatch
        // therefore skips the per-row checks but not the caller's.
        ASSERT_EQ(model.rowCount(), tracks.size()) << when;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex row = model.index(i, 0);
            EXPECT_EQ(row.data(trackRole).value<VideoTrack *>(), tracks.at(i)) << when << ", row " << i;
            // A row's place must equal its row index after every change.
            EXPECT_EQ(row.data(positionRole).toInt(), i) << when << ", row " << i;
        }
    }

    EngineFixture fixture;
    TrackPlaceModel model;
};

TEST_P(TrackPlaceModelTest, MadeRowsAreToldTheirNewPlaces)
{
    // Warning mode reports breaches of the item-model contract as warnings instead of aborting the
    // test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<MadeRow> made;
    // Mimics a view rebuilding all its rows: each is remembered with a persistent index and the
    // place it read then.
    const auto makeAll = [&] {
        made.clear();
        for (int i = 0; i < model.rowCount(); ++i)
            made.push_back({QPersistentModelIndex(model.index(i, 0)), model.index(i, 0).data(positionRole).toInt()});
    };
    makeAll();
    // After a reset the old persistent indexes are invalid, so every row is made afresh.
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, makeAll);
    // Inserted rows are made with the place they read at insertion time.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&](const QModelIndex &, int first, int last) {
        for (int i = first; i <= last; ++i)
            made.push_back({QPersistentModelIndex(model.index(i, 0)), model.index(i, 0).data(positionRole).toInt()});
    });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex &top, const QModelIndex &bottom, const QList<int> &roles) {
                         // An empty role list means every role changed, under the Qt convention,
                         // so only a list that names other roles and not PositionRole is ignored.
                         if (!roles.isEmpty() && !roles.contains(positionRole))
                             return;
                         for (MadeRow &row : made) {
                             if (row.row.isValid() && row.row.row() >= top.row() && row.row.row() <= bottom.row())
                                 row.shownPlace = row.row.data(positionRole).toInt();
                         }
                     });

    GetParam().change(fixture);

    expectRowsAreTheTracks(GetParam().name);
    for (const MadeRow &row : made) {
        // Rows that were removed have invalid persistent indexes and are skipped.
        if (!row.row.isValid())
            continue;
        // A persistent index follows moves, so row() is the true place. It matches shownPlace only
        // if the model sent dataChanged for every row whose place shifted.
        EXPECT_EQ(row.shownPlace, row.row.row())
            << GetParam().name << ": the row of "
            << row.row.data(trackRole).value<VideoTrack *>()->fileName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, TrackPlaceModelTest, ::testing::Values(
    ChangeCase{"add one and move it to the front", [](EngineFixture &f) {
        f.addTrack(QStringLiteral("new.mp4"));
        // Appending and then moving the last row to the front shifts every other row down by one.
        f.engine->moveTrackRow(int(f.engine->tracks().size()) - 1, 0);
    }},
    ChangeCase{"remove from the middle", [](EngineFixture &f) {
        f.engine->tracks().at(2)->teardown();
        f.engine->removeTrackAt(2);
    }},
    ChangeCase{"remove the first", [](EngineFixture &f) { f.engine->removeTrackAt(0); }},
    ChangeCase{"move down", [](EngineFixture &f) { f.engine->moveTrackRow(1, 4); }},
    ChangeCase{"move up", [](EngineFixture &f) { f.engine->moveTrackRow(5, 0); }},
    ChangeCase{"move by id onto another", [](EngineFixture &f) {
        // Moves the track at row 4, found by its id text, onto the track at row 1.
        f.engine->moveTrack(f.engine->tracks().at(4)->idText(), f.engine->tracks().at(1));
    }},
    ChangeCase{"a whole new list", [](EngineFixture &f) {
        // Reversing six tracks and dropping the last leaves five, f to b, and removes the original
        // first track.
        QList<VideoTrack *> list = f.engine->tracks();
        std::reverse(list.begin(), list.end());
        list.removeLast();
        f.engine->setTracks(list);
    }}),
    [](const ::testing::TestParamInfo<ChangeCase> &param) {
        // The test name is the case name with spaces turned into underscores, because gtest
        // parameter names may hold only letters, digits and underscores.
        QString name = QString::fromLatin1(param.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST(TrackPlaceModelEngineTest, FollowsOnlyItsCurrentEngine)
{
    EngineFixture first;
    first.make();
    first.addTrack(QStringLiteral("a.mp4"));
    EngineFixture second;
    second.make();
    second.addTrack(QStringLiteral("x.mp4"));
    second.addTrack(QStringLiteral("y.mp4"));

    TrackPlaceModel model;
    EXPECT_EQ(model.rowCount(), 0) << "no engine, no rows";
    model.setEngine(first.engine.get());
    EXPECT_EQ(model.rowCount(), 1);
    model.setEngine(second.engine.get());
    EXPECT_EQ(model.rowCount(), 2);
    first.addTrack(QStringLiteral("b.mp4"));
    EXPECT_EQ(model.rowCount(), 2) << "the former engine's changes no longer reach the rows";
    // Destroying the engine must empty the model without any further call to setEngine.
    second.engine.reset();
    EXPECT_EQ(model.rowCount(), 0) << "an engine that is gone leaves no rows";
}

} // namespace
