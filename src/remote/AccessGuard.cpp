#include "AccessGuard.h"

#include <chrono>

qint64 AccessGuard::monotonicMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

AccessGuard::AccessGuard(Clock clock) : m_clock(std::move(clock)) {}

AccessGuard::Verdict AccessGuard::check(const std::optional<QString> &code)
{
    const qint64 now = m_clock();
    if (m_lockedUntil && now < *m_lockedUntil)
        return Verdict::lockedOut;
    if (!code || *code != m_code) {
        // The tenth failure is still answered as a wrong code; the lock-out shows from the next.
        if (++m_badAttempts >= attemptsBeforeLockOut) {
            m_badAttempts = 0;
            m_lockedUntil = now + lockOutMilliseconds;
        }
        return Verdict::wrongCode;
    }
    m_badAttempts = 0;
    return Verdict::allowed;
}
