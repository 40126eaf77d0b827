// One press of a light button on the show timeline, and an interval during which a light is on.
#pragma once

#include <QUuid>
#include <QtGlobal>

struct LightCue {
    QUuid id;
    double time = 0;   // seconds on the show timeline
    qint64 button = 1; // 1-based; stored as given, clamped only where used

    friend bool operator==(const LightCue &, const LightCue &) = default;
};

struct LightSpan {
    LightSpan(qint64 button_, double start_, double end_) : button(button_), start(start_), end(end_) {}

    const qint64 button;
    const double start;
    const double end;

    friend bool operator==(const LightSpan &, const LightSpan &) = default;
};
