/*
 * Counts the outstanding hides and talks to the X server only when that count moves between zero
 * and one. It uses a display of its own, opened in the constructor. When XFixes 4 is missing, that
 * display is closed again and setHidden does nothing, while the count keeps moving.
 */
#include "XFixesCursorManager.h"

#include <QCursor>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

void XFixesCursorManager::CloseDisplay::operator()(_XDisplay *display) const
{
    XCloseDisplay(display);
}

XFixesCursorManager::XFixesCursorManager()
{
    std::unique_ptr<_XDisplay, CloseDisplay> display{XOpenDisplay(nullptr)};
    if (!display)
        return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Hiding the pointer came with version 4 of the extension.
    if (!XFixesQueryExtension(display.get(), &eventBase, &errorBase)
        || !XFixesQueryVersion(display.get(), &major, &minor) || major < 4)
        return;
    m_display = std::move(display);
}

XFixesCursorManager::~XFixesCursorManager()
{
    if (m_hides > 0)
        setHidden(false);
}

QPoint XFixesCursorManager::position() const
{
    return qGuiApp ? QCursor::pos() : QPoint();
}

void XFixesCursorManager::hide()
{
    // Hide, hide, unhide leaves the count at 1 and the pointer hidden; one more unhide shows it
    // again.
    if (m_hides++ == 0)
        setHidden(true);
}

void XFixesCursorManager::unhide()
{
    if (m_hides == 0)
        return;
    if (--m_hides == 0)
        setHidden(false);
}

void XFixesCursorManager::setHidden(bool hidden)
{
    Display *display = m_display.get();
    if (!display)
        return;
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        if (hidden)
            XFixesHideCursor(display, RootWindow(display, screen));
        else
            XFixesShowCursor(display, RootWindow(display, screen));
    }
    // The queue is flushed at once, since nothing else uses this display that would send the
    // queued requests.
    XFlush(display);
}
