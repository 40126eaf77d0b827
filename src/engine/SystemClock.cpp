/*
 * Gives monotonic seconds since construction and runs work after a delay through precise
 * single-shot timers owned by the clock. Each pending timer sits in a hash under a new increasing
 * id until it fires or is cancelled, and both paths drop it from the hash and delete it later.
 */
#include "SystemClock.h"

#include <QTimer>

#include <cmath>

SystemClock::SystemClock(QObject *parent) : QObject(parent)
{
    m_elapsed.start();
}

double SystemClock::now() const
{
    return double(m_elapsed.nsecsElapsed()) / 1e9;
}

quint64 SystemClock::schedule(double seconds, Work work)
{
    const quint64 id = ++m_lastId;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Negative delays become zero and NaN or infinite ones fire at once. The cap keeps the
    // interval inside int, so 3.5 s becomes 3500 ms.
    const double ms = std::isfinite(seconds) ? std::max(seconds, 0.0) * 1000.0 : 0.0;
    timer->setInterval(int(std::lround(std::min(ms, 2.0e9))));
    connect(timer, &QTimer::timeout, this, [this, id, timer, work = std::move(work)] {
        // The entry is removed before `work` runs, so cancelling this id from inside `work` finds
        // nothing.
        m_timers.remove(id);
        timer->deleteLater();
        work();
    });
    m_timers.insert(id, timer);
    timer->start();
    return id;
}

void SystemClock::cancel(quint64 id)
{
    if (QTimer *timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}
