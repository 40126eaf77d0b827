// The texts a track card computes from its track and the engine: the line under the file name,
// the warning when the picture's shape differs from its monitor's, the output badge, and the
// shape the preview takes.
#pragma once

#include "OutputTarget.h"
#include "ScreenKey.h"

#include <QSize>
#include <QString>

#include <optional>

namespace TrackCardText {

// The duration (when above 0), then where the video is: the output's detail, "waiting for
// “name”" for a saved screen that is absent, or "no monitor assigned"; joined by " · ".
QString info(double duration, const std::optional<OutputTarget> &resolved, const std::optional<ScreenKey> &target);

// "Video 16:9 · screen 16:10 — render at 1920×1200 for a perfect fit" when the shapes differ by
// more than 3 %; none without an output or while either size is unknown.
std::optional<QString> aspectWarning(QSize videoSize, const std::optional<OutputTarget> &resolved);

// "Screen 2 +1 · LIVE", "Window 1 · standby", or "Not Shown" without an output.
QString badge(const std::optional<OutputTarget> &resolved, qsizetype extraCount, bool live);

// Width over height of the output's pixels; 16:9 without an output or with a height of 0.
double previewAspect(const std::optional<OutputTarget> &resolved);

} // namespace TrackCardText
