#include "HeapTrimmer.h"

#include <malloc.h>

HeapTrimmer::HeapTrimmer(int intervalMs, QObject *parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &HeapTrimmer::trimLater);
    m_timer.start();
}

HeapTrimmer::~HeapTrimmer()
{
    m_timer.stop();
    m_worker.waitForDone();
}

void HeapTrimmer::limitArenas(int count)
{
    mallopt(M_ARENA_MAX, count);
}

void HeapTrimmer::trimLater()
{
    // A trim walks every arena under its lock: never on the main thread, never two at once.
    if (m_trimming.exchange(true))
        return;
    m_worker.start([this] {
        malloc_trim(0);
        m_trimming.store(false);
    });
}
