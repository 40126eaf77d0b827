// The engine's light cues as a list model, so that lazy views make items only for the cues they
// show: all of them, only those between `fromTime` and `toTime` (the timeline's visible band), or
// only the places `firstPlace` to `firstPlace + placeLimit` of the list (a list's visible rows).
// Each row's one role, `cue`, reads {id, time, button} like the engine's published cue list.
#pragma once

#include "LightCue.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PlayerEngine;

class CueListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *engine READ engine WRITE setEngine NOTIFY engineChanged)
    // The time range whose cues are rows; the whole list while `windowed` is false.
    Q_PROPERTY(bool windowed MEMBER m_windowed WRITE setWindowed NOTIFY rangeChanged)
    Q_PROPERTY(double fromTime MEMBER m_fromTime WRITE setFromTime NOTIFY rangeChanged)
    Q_PROPERTY(double toTime MEMBER m_toTime WRITE setToTime NOTIFY rangeChanged)
    // Only the cues at these places of the list (0 the first); all while `placeLimit` is negative.
    Q_PROPERTY(int firstPlace MEMBER m_firstPlace WRITE setFirstPlace NOTIFY rangeChanged)
    Q_PROPERTY(int placeLimit MEMBER m_placeLimit WRITE setPlaceLimit NOTIFY rangeChanged)
    // The rows, the place of the first row in the engine's list, and all the engine's cues. The
    // total has a signal of its own: a view sized by the total sets the places it shows, and a
    // move of those places must not tell the view that its size may have changed.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int offset READ offset NOTIFY countChanged)
    Q_PROPERTY(int total READ total NOTIFY totalChanged)

public:
    explicit CueListModel(QObject *parent = nullptr);

    QObject *engine() const;
    void setEngine(QObject *engine);
    void setWindowed(bool windowed);
    void setFromTime(double seconds);
    void setToTime(double seconds);
    void setFirstPlace(int place);
    void setPlaceLimit(int limit);
    int count() const { return int(m_last - m_first); }
    int offset() const { return int(m_first); }
    int total() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the cue with this id, or -1.
    Q_INVOKABLE int rowOf(const QString &id) const;

signals:
    void engineChanged();
    void rangeChanged();
    void countChanged();
    void totalChanged();

private:
    void refresh(bool cuesChanged);

    QPointer<PlayerEngine> m_engine;
    bool m_windowed = false;
    double m_fromTime = 0;
    double m_toTime = 0;
    int m_firstPlace = 0;
    int m_placeLimit = -1;
    // The rows are the engine's cues [m_first, m_last).
    qsizetype m_first = 0;
    qsizetype m_last = 0;
    int m_shownTotal = 0;
};
