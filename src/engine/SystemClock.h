// The engine's clock in the product: monotonic time and Qt single-shot timers on the main thread.
#pragma once

#include "Clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QTimer;

class SystemClock : public QObject, public Clock {
    Q_OBJECT

public:
    explicit SystemClock(QObject *parent = nullptr);

    double now() const override;
    quint64 schedule(double seconds, Work work) override;
    void cancel(quint64 id) override;

private:
    QElapsedTimer m_elapsed;
    quint64 m_lastId = 0;
    QHash<quint64, QTimer *> m_timers;
};
