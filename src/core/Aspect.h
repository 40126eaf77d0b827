// Names of picture shapes, and whether a video's shape differs from its monitor's.
#pragma once

#include <QString>

namespace Aspect {

// "16:9", "21:9", ... within 2 % of a known shape, else the ratio as "1.90:1"; "?" unless
// both sides are positive.
QString label(double width, double height);

// True when the video's shape is more than 3 % away from the monitor's, measured against the
// monitor's; false when any side is not positive.
bool mismatch(double videoWidth, double videoHeight, double screenWidth, double screenHeight);

} // namespace Aspect
