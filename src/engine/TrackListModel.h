// The open session's tracks as a list model for the views. Changes arrive as row inserts,
// removals and moves; only a whole new session resets the model.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class VideoTrack;

class TrackListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The engine owns its track list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TrackRole = Qt::UserRole + 1, IdRole, FileNameRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<VideoTrack *> &tracks() const { return m_tracks; }
    int count() const { return int(m_tracks.size()); }
    Q_INVOKABLE VideoTrack *at(int row) const;
    int indexOf(const VideoTrack *track) const;

    void replace(const QList<VideoTrack *> &tracks);
    void insert(int row, VideoTrack *track);
    void append(VideoTrack *track) { insert(count(), track); }
    void removeAt(int row);
    // Moves the track at `from` so that it ends up at index `to` of the new list.
    void move(int from, int to);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<VideoTrack *> m_tracks;
};
