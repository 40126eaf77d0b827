// This computer's address for the remote's URL: the IPv4 address a phone in the same network
// can reach. The rule works on a list of interface entries so that it can be tried on any list.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace LocalAddress {

struct InterfaceEntry {
    QString name;     // "eth0", "wlp2s0"
    bool up = false;
    bool loopback = false;
    QHostAddress address;
};

// Among the IPv4 addresses of interfaces that are up and not loopback, in list order: the
// first on `defaultRouteInterface` (the interface of the IPv4 default route) wins at once,
// whatever its address; otherwise the first that is not link-local (169.254/16). Dotted text.
std::optional<QString> choose(const QList<InterfaceEntry> &entries, const std::optional<QString> &defaultRouteInterface);

// The interface of the IPv4 default route with the lowest metric in the text of
// /proc/net/route; none when there is no default route.
std::optional<QString> defaultRouteInterface(const QByteArray &routeTable);

// The system's interfaces, each address an entry, in the system's order.
QList<InterfaceEntry> systemInterfaces();
// choose() on the system's interfaces and routes.
std::optional<QString> current();

} // namespace LocalAddress
