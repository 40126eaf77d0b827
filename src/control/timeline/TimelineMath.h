// The timeline's geometry as plain functions: the zoomed content width, time <-> x on that
// content, the ruler's step, the light lane's bars, the thumbnail strip's share of the band,
// and where to scroll so that a point sits in the middle of the visible window.
#pragma once

#include "LightCue.h"

#include <QList>
#include <QtGlobal>

namespace TimelineMath {

// The content is never narrower than 100 pt, however narrow the band.
double contentWidth(double visibleWidth, double zoom);

// x = width × t ÷ duration; 0 without a positive duration.
double x(double seconds, double width, double duration);
// The time at x on content `width`, limited to 0…duration (to ≥ 0 without a usable duration).
double time(double x, double width, double duration);

// Seconds between ruler labels: the first of 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800
// that puts labels at least 70 pt apart at `pointsPerSecond`; 1800 when none does.
double rulerStep(double pointsPerSecond);

// Width of the thumbnail strip on content `width`: a video shorter than the show covers only
// its own share.
double stripWidth(double width, double stripDuration, double showDuration);

// One bar of the light lane, in content coordinates.
struct LaneBar {
    qint64 button; // already kept within 1…16
    double x;
    double width; // at least 2 pt

    friend bool operator==(const LaneBar &, const LaneBar &) = default;
};
QList<LaneBar> laneBars(const QList<LightSpan> &spans, double width, double duration);

// The scroll position that centres content x in a window `visibleWidth` wide, kept within the
// content.
double centredScroll(double x, double visibleWidth, double contentWidth);
// A scroll position kept within 0…contentWidth − visibleWidth.
double keptScroll(double scroll, double visibleWidth, double contentWidth);

} // namespace TimelineMath
