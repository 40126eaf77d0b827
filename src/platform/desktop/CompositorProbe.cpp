/*
 * Asks the X server, through Qt's own XCB connection, whether each screen's compositing-manager
 * selection has an owner. isRunning finds the connection and the screen count, then
 * hasSelectionOwner interns the selection's atom and asks for its owner, each one a blocking round
 * trip. Replies are released with free through ReplyPtr.
 */
#include "CompositorProbe.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace CompositorProbe {

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using ReplyPtr = std::unique_ptr<T, FreeReply>;

bool hasSelectionOwner(xcb_connection_t *connection, const QByteArray &name)
{
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData());
    const ReplyPtr<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(connection, atomCookie, nullptr)};
    // An atom that was never interned cannot have an owner.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)};
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool isRunning()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    if (screens <= 0)
        return false;
    // Two screens, for instance, need owners for both _NET_WM_CM_S0 and _NET_WM_CM_S1; one missing
    // owner makes the result false.
    for (int n = 0; n < screens; ++n)
        if (!hasSelectionOwner(connection, "_NET_WM_CM_S" + QByteArray::number(n)))
            return false;
    return true;
}

} // namespace CompositorProbe
