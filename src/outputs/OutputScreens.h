// Which QScreen a window for a frame in global coordinates belongs on. Under X with several X
// screens every screen starts at 0,0, so the frame's position alone cannot tell them apart.
#pragma once

#include <QRect>

class QScreen;

namespace OutputScreens {

// The screen whose geometry is exactly the frame, else the first one that contains the frame's
// centre, else the primary screen; null without screens.
QScreen *screenFor(const QRect &frame);

} // namespace OutputScreens
