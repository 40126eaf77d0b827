// The engine's tracks, each with its place in the list: the model of the screens area's lazy
// view, whose cards and compact playlist rows are made only for what it shows, and whose rows
// take their place from here instead of searching the list for it. Rows follow the engine's list
// as its inserts, removals and moves arrive; a change of the order tells the rows whose place
// it changed.
#pragma once

#include <QIdentityProxyModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PlayerEngine;

class TrackPlaceModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *engine READ engine WRITE setEngine NOTIFY engineChanged)

public:
    // `track` is the row's VideoTrack, `position` its place in the engine's list (0 the first).
    enum Role { TrackRole = Qt::UserRole + 1, PositionRole };

    explicit TrackPlaceModel(QObject *parent = nullptr);

    QObject *engine() const;
    void setEngine(QObject *engine);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void engineChanged();

private:
    // Rows first to last (inclusive, clamped to the list) have a new place.
    void placesChanged(int first, int last);

    QPointer<PlayerEngine> m_engine;
};
