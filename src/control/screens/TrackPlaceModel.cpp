/*
 * Proxies the engine's track model unchanged and adds each row's place as a role. It emits
 * dataChanged for that role on every row that an insertion, removal or move shifts.
 */
#include "TrackPlaceModel.h"

#include "PlayerEngine.h"
#include "TrackListModel.h"

#include <algorithm>

TrackPlaceModel::TrackPlaceModel(QObject *parent)
    : QIdentityProxyModel(parent)
{
}

QObject *TrackPlaceModel::engine() const
{
    return m_engine.data();
}

void TrackPlaceModel::setEngine(QObject *engine)
{
    // An object that is not a PlayerEngine casts to null and leaves the proxy without a source.
    auto *next = qobject_cast<PlayerEngine *>(engine);
    if (next == m_engine)
        return;
    // Drops all connections from the old source to this proxy, the place handlers among them.
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    m_engine = next;
    setSourceModel(m_engine ? m_engine->trackModel() : nullptr);
    // Connected after the proxy's own handlers, so that the view has the new order when it hears
    // of the new places.
    if (QAbstractItemModel *source = sourceModel()) {
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int) { placesChanged(first, rowCount() - 1); });
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int) { placesChanged(first, rowCount() - 1); });
        // Moving row 1 to destination 4 turns A B C D E into A C D B E, so places 1 to 3 change;
        // moving row 3 to destination 1 gives A D B C E, so places 1 to 3 change again.
        connect(source, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                    // `destination` counts in the list before the move.
                    if (destination > last)
                        placesChanged(first, destination - 1);
                    else
                        placesChanged(destination, last);
                });
    }
    emit engineChanged();
}

void TrackPlaceModel::placesChanged(int first, int last)
{
    // Clamping keeps an empty list, or an end past the list, from emitting indexes that do not
    // exist.
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, 0), {PositionRole});
}

QVariant TrackPlaceModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case TrackRole: return QIdentityProxyModel::data(index, TrackListModel::TrackRole);
    // The identity proxy keeps the source's order, so the place is the row itself.
    case PositionRole: return index.row();
    default: return {};
    }
}

QHash<int, QByteArray> TrackPlaceModel::roleNames() const
{
    return {{TrackRole, QByteArrayLiteral("track")}, {PositionRole, QByteArrayLiteral("position")}};
}
