/*
 * Accepts connections from a non-blocking listening socket in bounded batches and hands each new
 * descriptor to the owner's callback. When accept fails for lack of descriptors or memory while a
 * connection is waiting, it asks the owner to free one and tries again. When nothing can be freed,
 * or on any other error, it unwatches the socket, and a single-shot timer re-registers it after
 * retryMs and tries again.
 */
#include "ConnectionAcceptor.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

ConnectionAcceptor::ConnectionAcceptor(FileDescriptor socket, SocketWatcher &watcher,
                                       std::function<void(FileDescriptor)> accepted, std::function<bool()> freeDescriptor,
                                       QObject *parent)
    : QObject(parent), m_socket(std::move(socket)), m_watcher(&watcher), m_accepted(std::move(accepted)),
      m_freeDescriptor(std::move(freeDescriptor))
{
    m_retry.setSingleShot(true);
    // pauseAccepting removed the socket from the watcher, so it is registered again before
    // readable() takes what queued during the pause.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_watcher)
            m_watcher->watch(m_socket.get(), this, true, false);
        readable();
    });
    m_watcher->watch(m_socket.get(), this, true, false);
}

ConnectionAcceptor::~ConnectionAcceptor()
{
    if (m_watcher)
        m_watcher->unwatch(m_socket.get());
}

void ConnectionAcceptor::readable()
{
    // taken counts accepted connections and also aborted or interrupted tries and freed
    // descriptors, so one wake-up makes at most acceptsPerWake counted attempts; with 100 queued,
    // 64 are taken now and 36 at the next wake-up.
    for (int taken = 0; taken < acceptsPerWake;) {
        // The new descriptor gets non-blocking and close-on-exec at creation, with no window where
        // it lacks them.
        const int connection = ::accept4(m_socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection >= 0) {
            ++taken;
            m_accepted(FileDescriptor(connection));
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED: // the client left before it was taken
            ++taken;
            continue;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // The descriptor is wanted before the queue is looked at: this says nothing about
            // whether a connection waits.
            if (!connectionWaiting())
                return;
            // Counting this attempt bounds the loop even when the owner keeps managing to free
            // descriptors.
            ++taken;
            if (m_freeDescriptor())
                continue;
            pauseAccepting();
            return;
        default:
            pauseAccepting();
            return;
        }
    }
}

bool ConnectionAcceptor::connectionWaiting() const
{
    pollfd listening{m_socket.get(), POLLIN, 0};
    return ::poll(&listening, 1, 0) > 0 && (listening.revents & POLLIN);
}

void ConnectionAcceptor::pauseAccepting()
{
    if (m_watcher)
        m_watcher->unwatch(m_socket.get());
    m_retry.start(retryMs);
}
