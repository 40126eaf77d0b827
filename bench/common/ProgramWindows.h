// The program's own windows on a benchmark's virtual X display: the control window, the preview
// windows, and keys typed into the control window as an operator types them (header only).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace ProgramWindows {

// The program's preview windows (PlayerEngineOutputs.cpp): 384 × 216 each.
constexpr int previewWidth = 384;
constexpr int previewHeight = 216;

struct PreviewWindow {
    ::Window id = 0;
    int x = 0, y = 0; // on the screen
};

// The program's preview windows: the viewable top-level windows of the preview size, in reading
// order (the grid puts three to a row). They show once the screens go live.
inline std::vector<PreviewWindow> previewWindows(Display *display)
{
    std::vector<PreviewWindow> found;
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (attributes.width != previewWidth || attributes.height != previewHeight)
            continue;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
        found.push_back({children[i], x, y});
    }
    if (children)
        XFree(children);
    std::sort(found.begin(), found.end(), [](const PreviewWindow &a, const PreviewWindow &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return found;
}

// The control window: the program's largest viewable top-level window.
inline ::Window controlWindow(Display *display)
{
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, largest = 0;
    unsigned count = 0;
    int largestArea = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width * attributes.height > largestArea) {
            largestArea = attributes.width * attributes.height;
            largest = children[i];
        }
    }
    if (children)
        XFree(children);
    return largest;
}

// Types `keys` (xdotool's names, one after the other: "ctrl+Return" takes the screens live) into
// the control window; false when there is no control window yet. There is no window manager to
// give the window the keyboard, so it is given here. (Once live, a preview window may take the
// keyboard as it shows: type into the control window before.)
inline bool typeKeys(Display *display, const QString &displayName, const QStringList &keys)
{
    const ::Window control = controlWindow(display);
    if (!control)
        return false;
    XSetInputFocus(display, control, RevertToParent, CurrentTime);
    XSync(display, False);
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
}

} // namespace ProgramWindows
