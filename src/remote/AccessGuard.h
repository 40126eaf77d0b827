// Who may use the remote's interface: the code every request must carry, one count of wrong
// codes for all phones together, and the minute of lock-out after ten of them. The clock is
// monotonic, so changing the computer's time neither ends nor stretches a lock-out. Used on
// the server thread only.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class AccessGuard {
public:
    enum class Verdict { allowed, wrongCode, lockedOut };

    static constexpr int attemptsBeforeLockOut = 10;
    static constexpr qint64 lockOutMilliseconds = 60'000;

    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;
    static qint64 monotonicMilliseconds();

    explicit AccessGuard(Clock clock = monotonicMilliseconds);

    // The count and the lock-out stay as they are: a new code forgives nothing.
    void setCode(const QString &code) { m_code = code; }
    // Judges one request carrying `code` (none: the request had no code) and counts it.
    Verdict check(const std::optional<QString> &code);

    int badAttempts() const { return m_badAttempts; }

private:
    Clock m_clock;
    QString m_code;
    int m_badAttempts = 0;
    std::optional<qint64> m_lockedUntil;
};
