#include "MidiSender.h"

#include "MediaRuntime.h"

#include <gst/gst.h>

#include <pthread.h>
#include <sched.h>

namespace {

// How often the upkeep runs, and how far away the next timed job must be for it to run now.
constexpr qint64 idleEveryNs = 500'000'000;
constexpr qint64 idleMarginNs = 50'000'000;
// A real-time priority, where the system grants one, keeps a busy machine from delaying a note
// by a whole scheduler slice; the lowest is enough to go ahead of every ordinary thread.
constexpr int sendingPriority = 1;

} // namespace

MidiSender::MidiSender()
    : m_thread([this] { run(); })
{
}

MidiSender::~MidiSender()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        wakeLocked();
    }
    m_thread.join();
}

qint64 MidiSender::clockNow()
{
    return MediaRuntime::clockNow();
}

void MidiSender::post(Job job)
{
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    wakeLocked();
}

void MidiSender::postAt(qint64 clockTimeNs, Job job)
{
    const std::lock_guard lock(m_mutex);
    m_timed.emplace(TimedKey{clockTimeNs, ++m_order}, Timed{std::move(job), std::nullopt});
    wakeLocked();
}

void MidiSender::schedule(std::vector<Entry> entries)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_timed, [](const auto &item) { return item.second.tag.has_value(); });
    for (Entry &entry : entries)
        m_timed.emplace(TimedKey{entry.clockTimeNs, ++m_order}, Timed{std::move(entry.job), entry.tag});
    wakeLocked();
}

std::vector<quint64> MidiSender::cancelSchedule()
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_timed, [](const auto &item) { return item.second.tag.has_value(); });
    wakeLocked();
    return std::exchange(m_sent, {});
}

std::vector<quint64> MidiSender::takeSent()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_sent, {});
}

void MidiSender::setSentHandler(std::function<void()> handler)
{
    const std::lock_guard lock(m_handlerMutex);
    m_sentHandler = std::move(handler);
}

void MidiSender::setIdle(Job idle)
{
    const std::lock_guard lock(m_mutex);
    m_idle = std::move(idle);
    m_nextIdle = 0;
    wakeLocked();
}

void MidiSender::wakeLocked()
{
    // A wait that has not begun yet returns at once when it does.
    if (m_waiting)
        gst_clock_id_unschedule(static_cast<GstClockID>(m_waiting));
    m_wake.notify_one();
}

void MidiSender::raisePriority()
{
    sched_param parameter{};
    parameter.sched_priority = sendingPriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter); // refused: ordinary priority
}

void MidiSender::run()
{
    raisePriority();
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_jobs.empty()) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            m_nextIdle = 0; // after a send, the upkeep runs at the next quiet moment
            continue;
        }
        if (m_timed.empty() && !m_idle) {
            // Nothing timed: no clock is needed (and GStreamer is not even started for it).
            m_wake.wait(lock);
            continue;
        }

        const qint64 now = clockNow();
        if (!m_timed.empty() && m_timed.begin()->first.first <= now) {
            // Everything due leaves now, in time order; the handler hears of it once.
            bool sentScheduled = false;
            while (!m_timed.empty() && m_timed.begin()->first.first <= now && m_jobs.empty() && !m_stopping) {
                auto first = m_timed.begin();
                Timed timed = std::move(first->second);
                m_timed.erase(first);
                lock.unlock();
                timed.job();
                lock.lock();
                if (timed.tag) {
                    m_sent.push_back(*timed.tag);
                    sentScheduled = true;
                }
            }
            m_nextIdle = 0;
            if (sentScheduled) {
                lock.unlock();
                {
                    const std::lock_guard handlerLock(m_handlerMutex);
                    if (m_sentHandler)
                        m_sentHandler();
                }
                lock.lock();
            }
            continue;
        }

        std::optional<qint64> wakeAt;
        if (!m_timed.empty())
            wakeAt = m_timed.begin()->first.first;
        if (m_idle) {
            if (now >= m_nextIdle) {
                if (!wakeAt || *wakeAt - now > idleMarginNs) {
                    Job idle = m_idle;
                    m_nextIdle = now + idleEveryNs;
                    lock.unlock();
                    idle();
                    lock.lock();
                    continue;
                }
            } else if (!wakeAt || m_nextIdle < *wakeAt) {
                wakeAt = m_nextIdle;
            }
        }

        GstClockID id = gst_clock_new_single_shot_id(MediaRuntime::clock(), GstClockTime(*wakeAt));
        m_waiting = id;
        lock.unlock();
        gst_clock_id_wait(id, nullptr); // returns early when unscheduled by a change
        lock.lock();
        m_waiting = nullptr;
        gst_clock_id_unref(id);
    }
}
