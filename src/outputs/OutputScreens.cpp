/*
 * Matches a frame to a screen by exact geometry first, since X screens all start at 0,0, then by
 * its centre, then falls back to the primary screen.
 */
#include "OutputScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace OutputScreens {

QScreen *screenFor(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        if (screen->geometry() == frame)
            return screen;
    for (QScreen *screen : screens)
        if (screen->geometry().contains(frame.center()))
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace OutputScreens
