/*
 * Creates a bound, listening, non-blocking TCP socket for a null, IPv4 or IPv6 address and reports
 * a failure as its errno with the system's text. A null address first tries the IPv6 wildcard with
 * dual stack on. It falls back to the IPv4 wildcard only when the error shows the family or
 * address is unavailable; other errors, such as a busy port, are returned as they are. port()
 * reads the bound port back, which is how a request for port 0 learns the number it was given.
 */
#include "ListeningSocket.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ListeningSocket {

namespace {

Failure failure(int error)
{
    return Failure{error, QString::fromStdString(std::generic_category().message(error))};
}

std::variant<FileDescriptor, Failure> bound(int family, const sockaddr *address, socklen_t length)
{
    // Close-on-exec and non-blocking are set at creation, so an exec'd child cannot inherit the
    // descriptor in between.
    FileDescriptor socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid())
        return failure(errno);
    const int on = 1;
    const int off = 0;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Clearing IPV6_V6ONLY lets the IPv6 wildcard also take IPv4 clients as mapped addresses,
    // whatever the system default is.
    if (family == AF_INET6)
        ::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    // errno is read as the argument to failure() right after whichever of bind or listen failed,
    // so it is still that call's error.
    if (::bind(socket.get(), address, length) != 0 || ::listen(socket.get(), SOMAXCONN) != 0)
        return failure(errno);
    return socket;
}

} // namespace

std::variant<FileDescriptor, Failure> open(const QHostAddress &address, quint16 port)
{
    if (address.isNull()) {
        sockaddr_in6 any6{};
        any6.sin6_family = AF_INET6;
        any6.sin6_addr = in6addr_any;
        any6.sin6_port = htons(port);
        auto dual = bound(AF_INET6, reinterpret_cast<const sockaddr *>(&any6), sizeof any6);
        // A system without IPv6 makes socket() fail with EAFNOSUPPORT, so the IPv4 wildcard is
        // tried. EADDRINUSE on the IPv6 socket is returned as it is.
        const auto *failed = std::get_if<Failure>(&dual);
        // Without IPv6 on this computer, IPv4 alone.
        if (!failed || (failed->error != EAFNOSUPPORT && failed->error != EADDRNOTAVAIL))
            return dual;
        sockaddr_in any4{};
        any4.sin_family = AF_INET;
        any4.sin_addr.s_addr = htonl(INADDR_ANY);
        any4.sin_port = htons(port);
        return bound(AF_INET, reinterpret_cast<const sockaddr *>(&any4), sizeof any4);
    }
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        sockaddr_in one{};
        one.sin_family = AF_INET;
        // toIPv4Address() gives the address in host order, hence the htonl.
        one.sin_addr.s_addr = htonl(address.toIPv4Address());
        one.sin_port = htons(port);
        return bound(AF_INET, reinterpret_cast<const sockaddr *>(&one), sizeof one);
    }
    sockaddr_in6 one6{};
    one6.sin6_family = AF_INET6;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // Q_IPV6ADDR holds the 16 bytes in network order, so they are copied as they are.
    std::memcpy(&one6.sin6_addr, bytes.c, sizeof bytes.c);
    one6.sin6_port = htons(port);
    return bound(AF_INET6, reinterpret_cast<const sockaddr *>(&one6), sizeof one6);
}

quint16 port(const FileDescriptor &socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // sockaddr_storage fits either family; the family it reports then picks the cast.
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    return 0;
}

} // namespace ListeningSocket
