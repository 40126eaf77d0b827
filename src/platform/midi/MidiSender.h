// The one thread every MIDI message of an output leaves on. Jobs run in the order they are
// posted; timed jobs wait on the clock the players run on (a GStreamer clock wait), so a cue's
// note leaves at its moment whatever the main thread is doing. Scheduled entries are timed jobs
// that a new schedule replaces and that are reported, by tag, once they have run.
//
// Who decides what: callers hand work over; the thread alone runs it. Dropping the sender drops
// every job not yet run (a pending Note Off included) and waits for the one running.
#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <deque>
#include <thread>
#include <vector>

typedef struct _GstClock GstClock;

class MidiSender
{
public:
    using Job = std::function<void()>;

    MidiSender();
    ~MidiSender();
    MidiSender(const MidiSender &) = delete;
    MidiSender &operator=(const MidiSender &) = delete;

    // Nanoseconds of the players' clock.
    static qint64 clockNow();

    // Runs `job` after every job posted before it and every timed job already due.
    void post(Job job);
    // Runs `job` at `clockTimeNs`; a new schedule leaves it in place.
    void postAt(qint64 clockTimeNs, Job job);

    // One entry of a schedule: `job` runs at `clockTimeNs`, then `tag` counts as sent.
    struct Entry {
        quint64 tag = 0;
        qint64 clockTimeNs = 0;
        Job job;
    };
    // Drops the scheduled entries not yet run for these.
    void schedule(std::vector<Entry> entries);
    // Drops the scheduled entries not yet run; returns the tags sent since the last call of this
    // or takeSent().
    std::vector<quint64> cancelSchedule();
    std::vector<quint64> takeSent();
    // Called on the thread after scheduled entries ran; replacing it waits for a running call.
    void setSentHandler(std::function<void()> handler);

    // Upkeep for quiet moments: while set, `idle` runs after every job and at least every
    // 0.5 s, but only when no timed job falls due within 50 ms, so that it never delays one.
    // Call on any thread.
    void setIdle(Job idle);

private:
    struct Timed {
        Job job;
        std::optional<quint64> tag;
    };
    using TimedKey = std::pair<qint64, quint64>; // moment, then the order of posting

    void run();
    void wakeLocked(); // with m_mutex held
    void raisePriority();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::map<TimedKey, Timed> m_timed;
    quint64 m_order = 0;
    std::vector<quint64> m_sent;
    Job m_idle;
    qint64 m_nextIdle = 0;
    void *m_waiting = nullptr; // the GstClockID the thread waits on, with m_mutex held to touch
    bool m_stopping = false;

    std::mutex m_handlerMutex; // held while the handler runs
    std::function<void()> m_sentHandler;

    std::thread m_thread; // last: starts once everything above exists
};
