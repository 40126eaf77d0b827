// Wakes the cue firing when the master player reaches the next cue boundary. GStreamer has no
// boundary observer, so this looks at the master's position on the main thread and arms one
// single-shot timer for the moment the next boundary falls due, then looks again: a cue leaves at
// its own time instead of at the next turn of a coarse poll.
#pragma once

#include <QObject>

#include <functional>
#include <optional>

class Clock;

class CueFiringTimer : public QObject {
public:
    struct Sample {
        enum class State {
            stopped,  // nothing to follow: not playing, no master
            starting, // a start is seeking and prerolling, or the master is not running
            running,  // the master runs; `position` is its time
        };
        State state = State::stopped;
        double position = 0; // seconds
    };

    // `probe` reads the master; `nextBoundary` gives the master time at which the next cue falls
    // due (none: no cue ahead); `fire` fires what is due. All run on the main thread.
    CueFiringTimer(Clock &clock, std::function<Sample()> probe,
                   std::function<std::optional<double>()> nextBoundary, std::function<void()> fire,
                   QObject *parent = nullptr);
    ~CueFiringTimer() override;

    // Looks at the master at the next turn of the event loop (never inside this call, so that a
    // caller in the middle of an edit is not re-entered) and follows it from there.
    void restart();
    void stop();
    bool isArmed() const { return m_pending != 0; }

    // A restart of the players moves the watermark without telling anyone; looking at least this
    // often sees it before the start's common instant, which lies 0.1 s ahead.
    static constexpr double longestWait = 0.05;
    // While a start is seeking and prerolling.
    static constexpr double startingPoll = 0.01;
    // While the master stands at a boundary, waiting for the common instant of a start; a master
    // that stands longer than the patience (stalled) is looked at only every longestWait.
    static constexpr double standingPoll = 0.001;
    static constexpr double standingPatience = 0.25;
    // Timers have millisecond steps; a boundary this close counts as reached.
    static constexpr double earlyTolerance = 0.0005;

private:
    void wake();
    void arm(double seconds);
    // Position moved forward about as far as the time elapsed: the master is really running, not
    // standing before the common instant of a start nor jumped by a seek.
    bool runsSinceLastLook(double position, double now) const;

    Clock &m_clock;
    std::function<Sample()> m_probe;
    std::function<std::optional<double>()> m_nextBoundary;
    std::function<void()> m_fire;
    quint64 m_pending = 0; // id of the armed wake, 0 when none
    bool m_haveLook = false;
    double m_lastPosition = 0;
    double m_lastLookAt = 0;
    double m_standingSince = 0;
};
