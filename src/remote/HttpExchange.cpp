#include "HttpExchange.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

HttpExchange::HttpExchange(FileDescriptor socket, Responder responder, QObject *parent)
    : QObject(parent), m_socket(std::move(socket)), m_responder(std::move(responder))
{
    const int fd = m_socket.get();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The answer is written in one piece and the socket shut right after: nothing to gather.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, [this] { readable(); });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpExchange::finish);
    // A client usually sends its request with the connection: no need to wait for the notifier.
    readable();
}

HttpExchange::~HttpExchange()
{
    // The notifiers go before the descriptor they watch.
    delete m_readNotifier;
    delete m_writeNotifier;
}

void HttpExchange::readable()
{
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
            if (!m_writeNotifier) {
                m_writeNotifier = new QSocketNotifier(m_socket.get(), QSocketNotifier::Write, this);
                connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] { writable(); });
                m_deadline.start(sendLimitMs);
            }
            m_writeNotifier->setEnabled(true);
            return;
        }
        if (put < 0) { // the client is gone
            finish();
            return;
        }
        m_sent += put;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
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
            m_clientDone = true;
            m_readNotifier->setEnabled(false);
            if (m_phase == Phase::closing)
                finish();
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
    m_deadline.stop();
    m_readNotifier->setEnabled(false);
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    deleteLater();
}
