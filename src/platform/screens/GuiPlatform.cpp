#include "GuiPlatform.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <memory>

namespace GuiPlatform {

namespace {

struct XcbDisconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

bool canReachX()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // xcb_connect never returns null: a failed connection is an object in an error state that
    // still has to be released.
    const std::unique_ptr<xcb_connection_t, XcbDisconnect> connection{xcb_connect(nullptr, nullptr)};
    return connection && xcb_connection_has_error(connection.get()) == 0;
}

} // namespace

bool prepare()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // "offscreen:configfile=…", or a list of fall-backs separated by ';': the first one decides.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').first().split(':').first().trimmed();
    if (platform == "xcb")
        return canReachX();
    if (platform.startsWith("wayland"))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return true;
}

} // namespace GuiPlatform
