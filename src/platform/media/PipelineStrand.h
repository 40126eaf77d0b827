// Blocking GStreamer calls kept off the main thread. A state change to NULL waits for the
// pipeline's streaming threads, one to PAUSED may wait for its file: each pipeline posts them
// to its own strand, whose jobs run one after another, in the order posted, on a small pool
// shared by every pipeline. MediaRuntime::shutdown() runs the jobs still queued before main
// returns.
#pragma once

#include <QMutex>

#include <deque>
#include <functional>
#include <memory>

class PipelineStrand : public std::enable_shared_from_this<PipelineStrand> {
public:
    static std::shared_ptr<PipelineStrand> make();

    // Any thread. The job runs on a worker thread after every job posted before it.
    void post(std::function<void()> job);

    // Returns once every job posted to any strand has run, those that the jobs post included.
    static void drainAll();

private:
    PipelineStrand() = default;
    void drain();

    QMutex m_mutex;
    std::deque<std::function<void()>> m_jobs; // guarded by m_mutex
    bool m_running = false;                   // guarded by m_mutex
};
