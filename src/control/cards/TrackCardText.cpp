/*
 * Builds a card's texts from an optional resolved output and an optional saved screen. Each
 * function gives a missing output its own fallback: the waiting or unassigned line, no warning,
 * "Not Shown", or a 16:9 preview.
 */
#include "TrackCardText.h"

#include "Aspect.h"
#include "TimeFormat.h"

#include <QStringList>

namespace TrackCardText {

QString info(double duration, const std::optional<OutputTarget> &resolved, const std::optional<ScreenKey> &target)
{
    QStringList parts;
    // A duration of 0 or below is left out, so the line can be just the location.
    if (duration > 0)
        parts << TimeFormat::string(duration);
    if (resolved)
        parts << resolved->detail;
    else if (target)
        parts << QStringLiteral("waiting for \u201c") + target->name + QStringLiteral("\u201d");
    else
        parts << QStringLiteral("no monitor assigned");
    return parts.join(QStringLiteral(" \u00b7 "));
}

std::optional<QString> aspectWarning(QSize videoSize, const std::optional<OutputTarget> &resolved)
{
    if (!resolved)
        return std::nullopt;
    // The screen's shape comes from its key's pixel size; Aspect::mismatch decides whether it
    // differs from the video's.
    const double screenWidth = double(resolved->key.width);
    const double screenHeight = double(resolved->key.height);
    if (!Aspect::mismatch(videoSize.width(), videoSize.height(), screenWidth, screenHeight))
        return std::nullopt;
    return QStringLiteral("Video ") + Aspect::label(videoSize.width(), videoSize.height())
        + QStringLiteral(" \u00b7 screen ") + Aspect::label(screenWidth, screenHeight)
        + QStringLiteral(" \u2014 render at ") + QString::number(resolved->key.width) + QStringLiteral("\u00d7")
        + QString::number(resolved->key.height) + QStringLiteral(" for a perfect fit");
}

QString badge(const std::optional<OutputTarget> &resolved, qsizetype extraCount, bool live)
{
    if (!resolved)
        return QStringLiteral("Not Shown");
    QString text = resolved->shortTitle;
    // Example: shortTitle "Screen 2", extraCount 1 and live give "Screen 2 +1 · LIVE"; an
    // extraCount of 0 adds nothing.
    if (extraCount > 0)
        text += QStringLiteral(" +") + QString::number(extraCount);
    return text + (live ? QStringLiteral(" \u00b7 LIVE") : QStringLiteral(" \u00b7 standby"));
}

double previewAspect(const std::optional<OutputTarget> &resolved)
{
    // A zero or negative side would give a zero, negative or infinite ratio, so the 16:9 fallback
    // is used instead.
    if (!resolved || resolved->key.height <= 0 || resolved->key.width <= 0)
        return 16.0 / 9.0;
    return double(resolved->key.width) / double(resolved->key.height);
}

} // namespace TrackCardText
