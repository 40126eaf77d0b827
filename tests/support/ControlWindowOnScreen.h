// The program's control window as the X server shows it, for the tests and benchmarks that start
// the program on a virtual display (header only; link X11): which window it is, its title, and
// whether its pixels show a drawn window with the open session's row selected.
#pragma once

#include <QSet>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace ControlWindowOnScreen {

// Its largest viewable top-level window of at least 400 × 300 (Qt's helper windows are 1 by 1,
// preview windows smaller), with that window's attributes; 0 when none is there.
inline ::Window find(Display *display, XWindowAttributes &found)
{
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, largest = 0;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    int largestArea = 400 * 300 - 1;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width * attributes.height > largestArea) {
            largestArea = attributes.width * attributes.height;
            largest = children[i];
            found = attributes;
        }
    }
    if (children)
        XFree(children);
    return largest;
}

// The title as window managers read it (UTF-8); empty when it has none.
inline QString title(Display *display, ::Window window)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString text;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data && type == utf8 && format == 8)
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    if (data)
        XFree(data);
    return text;
}

struct Pixels {
    bool drawn = false;       // many colours: a blank window is one (or the few of an uncleared buffer)
    bool rowSelected = false; // a line of the sidebar mostly in the selection's blue
};

// Drawn: the drawn control window has text, icons and panels in many colours. Its sidebar (the
// left 230 pixels, under the menu bar and the toolbar) shows the open session's row filled with
// the accent blue, over 150 pixels of a line, which no other part of the sidebar has.
inline Pixels look(Display *display, ::Window window, const XWindowAttributes &attributes)
{
    Pixels pixels;
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    QSet<unsigned long> colours;
    for (int y = 0; y < attributes.height && colours.size() < 16; y += 7)
        for (int x = 0; x < attributes.width && colours.size() < 16; x += 7)
            colours.insert(XGetPixel(image, x, y));
    pixels.drawn = colours.size() >= 16;
    const int sidebarWidth = std::min(230, attributes.width);
    for (int y = 80; y < attributes.height && !pixels.rowSelected; ++y) {
        int blue = 0;
        for (int x = 0; x < sidebarWidth; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int red = int((pixel >> 16) & 0xff), b = int(pixel & 0xff);
            if (b > 120 && b - red > 80)
                ++blue;
        }
        pixels.rowSelected = blue >= 150;
    }
    XDestroyImage(image);
    return pixels;
}

} // namespace ControlWindowOnScreen
