/*
 * Keeps one epoll set whose descriptor a read notifier watches; each watched socket carries its
 * client's pointer as epoll data, so when the notifier fires, dispatch() drains the ready events
 * without blocking and calls the clients back directly.
 */
#include "SocketWatcher.h"

#include <QSocketNotifier>

#include <cerrno>

#include <sys/epoll.h>

SocketWatcher::SocketWatcher(QObject *parent)
    : QObject(parent), m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    m_notifier = new QSocketNotifier(m_epoll.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketWatcher::dispatch);
}

SocketWatcher::~SocketWatcher()
{
    delete m_notifier; // before the descriptor it watches
}

void SocketWatcher::watch(int socket, Client *client, bool read, bool write)
{
    epoll_event event{};
    event.events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u);
    event.data.ptr = client;
    // A change is tried first and the socket added only when it is not in the set yet, so one call
    // serves both.
    if (::epoll_ctl(m_epoll.get(), EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT)
        ::epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, socket, &event);
}

void SocketWatcher::unwatch(int socket)
{
    ::epoll_ctl(m_epoll.get(), EPOLL_CTL_DEL, socket, nullptr);
}

void SocketWatcher::dispatch()
{
    epoll_event events[64];
    // The zero timeout never blocks; events beyond the 64 taken stay pending for a later
    // activation.
    const int ready = ::epoll_wait(m_epoll.get(), events, 64, 0);
    for (int i = 0; i < ready; ++i) {
        auto *client = static_cast<Client *>(events[i].data.ptr);
        const uint32_t what = events[i].events;
        const bool trouble = what & (EPOLLERR | EPOLLHUP);
        // A client unwatched earlier in this pass is still alive (deleted later) and ignores
        // what comes after its end.
        if (what & (EPOLLIN | EPOLLERR | EPOLLHUP))
            client->readable();
        if ((what & EPOLLOUT) || trouble)
            client->writable();
    }
}
