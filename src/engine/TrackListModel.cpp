/*
 * Presents an ordered list of VideoTrack pointers to views as a flat list model, one row per
 * track, with track, id and file-name roles. Each change is wrapped in Qt's begin/end
 * notifications so views update row by row. countChanged fires after every insert and removal,
 * after a reset only when the size differs, and never after a move.
 */
#include "TrackListModel.h"

#include "VideoTrack.h"

VideoTrack *TrackListModel::at(int row) const
{
    return row >= 0 && row < count() ? m_tracks.at(row) : nullptr;
}

int TrackListModel::indexOf(const VideoTrack *track) const
{
    return int(m_tracks.indexOf(const_cast<VideoTrack *>(track)));
}

void TrackListModel::replace(const QList<VideoTrack *> &tracks)
{
    // The size is compared before the assignment, since afterwards both sides hold the new list.
    const bool countChanges = tracks.size() != m_tracks.size();
    beginResetModel();
    m_tracks = tracks;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void TrackListModel::insert(int row, VideoTrack *track)
{
    // Out-of-range rows are clamped rather than refused: -3 inserts at 0 and count()+5 appends, so
    // insert always adds a row.
    row = qBound(0, row, count());
    beginInsertRows(QModelIndex(), row, row);
    m_tracks.insert(row, track);
    endInsertRows();
    emit countChanged();
}

void TrackListModel::removeAt(int row)
{
    // An invalid row is ignored silently and emits nothing.
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_tracks.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

void TrackListModel::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // Qt counts the destination in the list before the move: one past `to` when moving down.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    m_tracks.move(from, to);
    endMoveRows();
}

int TrackListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant TrackListModel::data(const QModelIndex &index, int role) const
{
    VideoTrack *track = at(index.row());
    // Rows outside the list, and any index under a parent, yield an empty variant.
    if (!track || index.parent().isValid())
        return {};
    switch (role) {
    case TrackRole: return QVariant::fromValue(track);
    case IdRole: return track->idText();
    case FileNameRole:
    // Views that ask for the display text get the file name.
    case Qt::DisplayRole: return track->fileName();
    default: return {};
    }
}

QHash<int, QByteArray> TrackListModel::roleNames() const
{
    return {{TrackRole, "track"}, {IdRole, "trackId"}, {FileNameRole, "fileName"}};
}
