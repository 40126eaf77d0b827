/*
 * Turns playback seconds into the texts m:ss, h:mm:ss and m:ss.t, and limits a time to a video's
 * length. Every path first sends input that is not finite or not positive to a fixed zero text, or
 * to 0, and wholeCount keeps huge values from overflowing the integer conversion.
 */
#include "TimeFormat.h"

#include <QtGlobal>

#include <cmath>

namespace TimeFormat {

namespace {

// The largest double below 2^63: times beyond it never occur in playback, but the texts must
// still come out without overflowing the integer conversion.
constexpr double largestWhole = 9223372036854774784.0;

qint64 wholeCount(double value)
{
    return value >= largestWhole ? qint64(largestWhole) : qint64(value);
}

} // namespace

QString string(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00");
    // Example: 3725.9 floors to 3725, which is at least 3600, so the text is 1:02:05.
    const qint64 s = wholeCount(std::floor(seconds));
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", qlonglong(s / 60), qlonglong(s % 60));
    return QString::asprintf("%lld:%02lld:%02lld", qlonglong(s / 3600), qlonglong(s % 3600 / 60),
                             qlonglong(s % 60));
}

QString precise(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00.0");
    // Counts tenths: 75.46 becomes 755 tenths, giving 1:15.5. Minutes keep growing past 59 instead
    // of carrying into hours.
    const qint64 n = wholeCount(std::round(seconds * 10));
    return QString::asprintf("%lld:%02lld.%lld", qlonglong(n / 600), qlonglong(n % 600 / 10),
                             qlonglong(n % 10));
}

double clamp(double seconds, double duration)
{
    if (!std::isfinite(seconds))
        return 0;
    if (!(std::isfinite(duration) && duration > 0))
        return seconds >= 0 ? seconds : 0;
    if (seconds < 0)
        return 0;
    return seconds > duration ? duration : seconds;
}

} // namespace TimeFormat
