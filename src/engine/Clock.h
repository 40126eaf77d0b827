// Time for the engine's delayed work (debounces, flashes, fades, time limits), so that tests
// can move time by hand. Work always runs on the main thread, never inside schedule().
#pragma once

#include <QtGlobal>

#include <functional>

class Clock {
public:
    using Work = std::function<void()>;

    virtual ~Clock() = default;

    // Monotonic seconds.
    virtual double now() const = 0;
    // Runs `work` once, `seconds` from now, unless cancelled first. Returns a non-zero id.
    virtual quint64 schedule(double seconds, Work work) = 0;
    // Unknown or already-run ids are ignored.
    virtual void cancel(quint64 id) = 0;
};
