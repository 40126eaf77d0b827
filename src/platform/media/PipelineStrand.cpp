#include "PipelineStrand.h"

#include <QThreadPool>

namespace {

QThreadPool &pool()
{
    // State changes mostly wait on other threads, so a thread needs no core of its own; enough
    // of them that pipelines slow to stop never hold up one that is opening.
    // Drained by drainAll() before main returns: a job still running among the statics' teardown
    // would stop a pipeline whose streaming threads use what is being destroyed.
    static QThreadPool shared;
    static const bool sized = [] {
        shared.setMaxThreadCount(8);
        shared.setExpiryTimeout(5000);
        return true;
    }();
    Q_UNUSED(sized);
    return shared;
}

} // namespace

std::shared_ptr<PipelineStrand> PipelineStrand::make()
{
    return std::shared_ptr<PipelineStrand>(new PipelineStrand);
}

void PipelineStrand::post(std::function<void()> job)
{
    QMutexLocker lock(&m_mutex);
    m_jobs.push_back(std::move(job));
    if (m_running)
        return;
    m_running = true;
    lock.unlock();
    pool().start([self = shared_from_this()] { self->drain(); });
}

void PipelineStrand::drainAll()
{
    pool().waitForDone();
}

void PipelineStrand::drain()
{
    for (;;) {
        QMutexLocker lock(&m_mutex);
        if (m_jobs.empty()) {
            m_running = false;
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
    }
}
