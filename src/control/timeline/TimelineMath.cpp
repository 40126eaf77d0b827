/*
 * Pure conversions between seconds and content x on a zoomed band, plus ruler spacing, strip
 * width, lane bars and scroll limits. Several functions fall back to defaults for inputs that are
 * non-finite or not positive.
 */
#include "TimelineMath.h"

#include "LightPalette.h"
#include "TimeFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TimelineMath {

double contentWidth(double visibleWidth, double zoom)
{
    const double visible = std::isfinite(visibleWidth) ? visibleWidth : 0;
    // The content is at least 100 wide before zoom; for example, a 60-wide view at zoom 3 gives
    // 300.
    return std::max(100.0, visible) * (std::isfinite(zoom) ? zoom : 1.0);
}

double x(double seconds, double width, double duration)
{
    if (!(duration > 0))
        return 0;
    return width * seconds / duration;
}

double time(double x, double width, double duration)
{
    return TimeFormat::clamp(x / std::max(1.0, width) * duration, duration);
}

double rulerStep(double pointsPerSecond)
{
    // Picks the first step whose ticks are at least 70 apart. At 12 points per second, 5 s gives
    // 60, which is too close, so 10 s (120) is chosen. Past the last step it stays at 1800.
    static constexpr std::array<double, 12> steps{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
    for (double step : steps) {
        if (step * pointsPerSecond >= 70)
            return step;
    }
    return steps.back();
}

double stripWidth(double width, double stripDuration, double showDuration)
{
    if (!(showDuration > 0))
        return width;
    // A strip covering part of the show gets that share of the width, never more than all of it.
    // For example, 30 s of a 60 s show across 1000 gives 500.
    return width * std::min(stripDuration / showDuration, 1.0);
}

QList<LaneBar> laneBars(const QList<LightSpan> &spans, double width, double duration)
{
    QList<LaneBar> bars;
    bars.reserve(spans.size());
    for (const LightSpan &span : spans) {
        const double start = x(span.start, width, duration);
        const double end = x(span.end, width, duration);
        // Bars are at least 2 wide, so a span of zero length still shows.
        bars.append({LightPalette::keptButton(span.button), start, std::max(end - start, 2.0)});
    }
    return bars;
}

double keptScroll(double scroll, double visibleWidth, double contentWidth)
{
    const double most = std::max(0.0, contentWidth - visibleWidth);
    if (!std::isfinite(scroll))
        return 0;
    return std::clamp(scroll, 0.0, most);
}

double centredScroll(double x, double visibleWidth, double contentWidth)
{
    return keptScroll(x - visibleWidth / 2, visibleWidth, contentWidth);
}

} // namespace TimelineMath
