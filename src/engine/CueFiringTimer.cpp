#include "CueFiringTimer.h"

#include "Clock.h"

#include <algorithm>
#include <cmath>

CueFiringTimer::CueFiringTimer(Clock &clock, std::function<Sample()> probe,
                               std::function<std::optional<double>()> nextBoundary,
                               std::function<void()> fire, QObject *parent)
    : QObject(parent), m_clock(clock), m_probe(std::move(probe)), m_nextBoundary(std::move(nextBoundary)), m_fire(std::move(fire))
{
}

CueFiringTimer::~CueFiringTimer()
{
    stop();
}

void CueFiringTimer::restart()
{
    stop();
    arm(0);
}

void CueFiringTimer::stop()
{
    if (m_pending != 0)
        m_clock.cancel(std::exchange(m_pending, 0));
}

void CueFiringTimer::arm(double seconds)
{
    stop();
    m_pending = m_clock.schedule(seconds, [this] {
        m_pending = 0;
        wake();
    });
}

bool CueFiringTimer::runsSinceLastLook(double position, double now) const
{
    if (!m_haveLook)
        return false;
    const double moved = position - m_lastPosition;
    const double elapsed = now - m_lastLookAt;
    // Generous on the rate: the two clocks agree, but a look can come late or a sample early.
    return moved > 0 && moved <= 2 * elapsed + 0.002;
}

void CueFiringTimer::wake()
{
    const Sample sample = m_probe();
    if (sample.state == Sample::State::stopped) {
        m_haveLook = false;
        return;
    }
    if (sample.state == Sample::State::starting || !std::isfinite(sample.position)) {
        m_haveLook = false;
        arm(startingPoll);
        return;
    }

    const double now = m_clock.now();
    const bool running = runsSinceLastLook(sample.position, now);
    const bool standingStill = m_haveLook && sample.position == m_lastPosition;
    if (!standingStill)
        m_standingSince = now;
    m_haveLook = true;
    m_lastPosition = sample.position;
    m_lastLookAt = now;

    std::optional<double> boundary = m_nextBoundary();
    if (boundary && *boundary - sample.position <= earlyTolerance) {
        if (!running) {
            // At or past a boundary without having run there: the players wait for the common
            // instant of a start (or a seek just landed). The cue leaves once the master moves.
            arm(now - m_standingSince < standingPatience ? standingPoll : longestWait);
            return;
        }
        m_fire();
        boundary = m_nextBoundary();
        if (boundary && *boundary - sample.position <= earlyTolerance) {
            // The firing did not pass the boundary (it found nothing to fire); do not spin.
            arm(longestWait);
            return;
        }
    }
    if (!boundary) {
        arm(longestWait);
        return;
    }
    arm(std::min(*boundary - sample.position, longestWait));
}
