/*
 * Picks the address for the remote's URL. current() reads /proc/net/route, finds the interface of
 * the lowest-metric IPv4 default route, and lists every address of every interface. choose() then
 * takes an IPv4 address on that interface, or else the first one outside the link-local range.
 */
#include "LocalAddress.h"

#include <QFile>
#include <QNetworkInterface>

#include <limits>

namespace LocalAddress {

std::optional<QString> choose(const QList<InterfaceEntry> &entries, const std::optional<QString> &defaultRouteInterface)
{
    // An address in 169.254/16 can still be chosen, but only when it sits on the default-route
    // interface.
    static const QHostAddress linkLocal(QStringLiteral("169.254.0.0"));
    std::optional<QString> first;
    for (const InterfaceEntry &entry : entries) {
        // Interfaces that are down, loopback and IPv6 addresses are skipped even on the
        // default-route interface.
        if (!entry.up || entry.loopback || entry.address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QString text = entry.address.toString();
        if (text.isEmpty())
            continue;
        if (defaultRouteInterface && entry.name == *defaultRouteInterface)
            return text;
        // first is set only once, so later addresses cannot replace it; the loop goes on only in
        // search of the default-route interface.
        if (!first && !entry.address.isInSubnet(linkLocal, 16))
            first = text;
    }
    return first;
}

std::optional<QString> defaultRouteInterface(const QByteArray &routeTable)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ..., hexadecimal addresses.
    constexpr unsigned routeUp = 0x1;
    std::optional<QString> best;
    qint64 bestMetric = std::numeric_limits<qint64>::max();
    const QList<QByteArray> lines = routeTable.split('\n');
    // The first line of the table is its header row, so rows are read from the second.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok = false;
        const unsigned flags = fields[3].toUInt(&ok, 16);
        const qint64 metric = fields[6].toLongLong();
        // A default route is an up row with destination 0 and mask 0; a row with destination
        // 00000000, flags 0003 and mask 00000000 qualifies.
        if (!ok || !(flags & routeUp) || fields[1].toUInt(nullptr, 16) != 0 || fields[7].toUInt(nullptr, 16) != 0)
            continue;
        // Example: of two default rows with metrics 600 and 100, the one with 100 wins. On equal
        // metrics, the strict comparison keeps the earlier row.
        if (metric < bestMetric) {
            bestMetric = metric;
            best = QString::fromUtf8(fields[0]);
        }
    }
    return best;
}

QList<InterfaceEntry> systemInterfaces()
{
    QList<InterfaceEntry> entries;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        for (const QNetworkAddressEntry &address : interface.addressEntries()) {
            entries.append({interface.name(), flags.testFlag(QNetworkInterface::IsUp),
                            flags.testFlag(QNetworkInterface::IsLoopBack), address.ip()});
        }
    }
    return entries;
}

std::optional<QString> current()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    // When the file cannot be read, the table is empty, there is no default route, and only the
    // non-link-local rule applies.
    const QByteArray table = routes.open(QIODevice::ReadOnly) ? routes.readAll() : QByteArray();
    return choose(systemInterfaces(), defaultRouteInterface(table));
}

} // namespace LocalAddress
