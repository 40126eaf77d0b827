#include "HttpExchange.h"

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

HttpExchange::HttpExchange(FileDescriptor socket, SocketWatcher &watcher, Responder responder, int idleLimitMs,
                           QObject *parent)
    : QObject(parent), m_socket(std::move(socket)), m_watcher(watcher), m_responder(std::move(responder))
{
    const int fd = m_socket.get();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The answer is written in one piece and the socket shut right after: nothing to gather.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpExchange::finish);
    m_deadline.start(idleLimitMs);
    watch(false);
    // A client usually sends its request with the connection: no need to wait for the watcher.
    readable();
}

// Closing the socket takes it out of the watcher's set; the watcher may be gone already.
HttpExchange::~HttpExchange() = default;

void HttpExchange::watch(bool write)
{
    m_watcher.watch(m_socket.get(), this, !m_clientDone, write);
}

void HttpExchange::readable()
{
    if (m_phase == Phase::done)
        return;
    if (m_phase != Phase::reading) {
        drain();
        return;
    }

    QByteArray request(maxRequestBytes, Qt::Uninitialized);
    const ssize_t got = ::recv(m_socket.get(), request.data(), size_t(request.size()), 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (got <= 0) { // the client closed without a request, or the connection failed
        finish();
        return;
    }
    request.truncate(got);
    m_deadline.stop(); // no longer idle; sending and closing have limits of their own

    // The one read: whatever comes later is dropped, never read as a request.
    std::optional<QByteArray> answer = m_responder(request);
    if (!answer) {
        finish();
        return;
    }
    m_answer = std::move(*answer);
    m_phase = Phase::sending;
    sendPending();
}

bool HttpExchange::stillAwaitingRequest()
{
    if (m_phase == Phase::reading)
        readable();
    return awaitingRequest();
}

void HttpExchange::writable()
{
    if (m_phase == Phase::sending)
        sendPending();
}

void HttpExchange::sendPending()
{
    while (m_sent < m_answer.size()) {
        const ssize_t put = ::send(m_socket.get(), m_answer.constData() + m_sent, size_t(m_answer.size() - m_sent),
                                   MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The client reads slower than the answer goes out: wait, for a bounded time.
            if (!m_deadline.isActive()) {
                watch(true);
                m_deadline.start(sendLimitMs);
            }
            return;
        }
        if (put < 0) { // the client is gone
            finish();
            return;
        }
        m_sent += put;
    }
    if (m_deadline.isActive())
        watch(false);
    m_answer.clear();

    // The end of the answer for the client, which closes its side when it has read it.
    ::shutdown(m_socket.get(), SHUT_WR);
    m_phase = Phase::closing;
    if (m_clientDone) {
        finish();
        return;
    }
    m_deadline.start(closeLimitMs);
}

void HttpExchange::drain()
{
    char scratch[16384];
    for (;;) {
        const ssize_t got = ::recv(m_socket.get(), scratch, sizeof scratch, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got < 0) {
            finish();
            return;
        }
        if (got == 0) { // the client has sent all it will; it may still be reading the answer
            if (m_phase == Phase::closing) {
                finish();
                return;
            }
            m_clientDone = true;
            watch(m_deadline.isActive());
            return;
        }
        m_drained += got;
        if (m_drained > drainLimitBytes) {
            finish();
            return;
        }
    }
}

void HttpExchange::finish()
{
    if (m_phase == Phase::done)
        return;
    m_phase = Phase::done;
    m_deadline.stop();
    m_watcher.unwatch(m_socket.get());
    // The descriptor goes now, not with the object: a burst of connections replaces many
    // before the event loop deletes anything.
    m_socket.reset();
    deleteLater();
}
