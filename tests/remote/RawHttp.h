// A raw HTTP client of the remote server on 127.0.0.1: sends exactly the given bytes on a
// connection of its own and returns every byte of the answer, blocking. For the server's tests
// and its benchmark.
#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RawHttp {

struct Reply {
    QByteArray bytes;
    bool reset = false;    // the connection was reset before the answer ended
    bool timedOut = false; // no end of the answer within the limit
};

// A connected socket of 127.0.0.1:`port` whose reads and writes give up after `limitMs`; -1 when
// the connection was refused. `receiveBuffer` (bytes, 0: the system's) limits what the server
// can send before this client reads.
inline int connectLoopback(quint16 port, int limitMs = 15000, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    timeval limit{limitMs / 1000, (limitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// On a connected socket, which it closes: sends `request` whole (nothing when it is empty),
// then reads until the server closes.
inline Reply exchangeOn(int fd, const QByteArray &request)
{
    Reply reply;
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t put = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (put <= 0)
            break; // the server may close early; what it answered is still read below
        sent += put;
    }
    if (request.isEmpty())
        ::shutdown(fd, SHUT_WR);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            reply.bytes.append(buffer, got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            reply.timedOut = true;
        else if (got < 0)
            reply.reset = true;
        break;
    }
    ::close(fd);
    return reply;
}

// The same on a connection of its own; a refused connection counts as reset.
inline Reply exchange(quint16 port, const QByteArray &request, int receiveBuffer = 0, int limitMs = 15000)
{
    const int fd = connectLoopback(port, limitMs, receiveBuffer);
    if (fd < 0) {
        Reply reply;
        reply.reset = true;
        return reply;
    }
    return exchangeOn(fd, request);
}

// Runs `work` on a thread of its own while this thread runs its event loop.
template <typename Work> auto whileServing(Work work)
{
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

// The full answer the server sends for these parts.
inline QByteArray answer(const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

// The body of an answer (after the blank line); empty without one.
inline QByteArray body(const QByteArray &answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

inline QByteArray statusLine(const QByteArray &answer)
{
    return answer.left(answer.indexOf("\r\n"));
}

} // namespace RawHttp
