// Takes the connections of the remote's listening socket, on the server thread, through the
// connections' watcher. Out of descriptors (the players and the saves share the process's), a
// waiting connection cannot be taken and leaves the socket readable: the acceptor then asks its
// owner to free a descriptor and, when none can be freed, stops watching the socket for a moment
// instead of waking up for it again and again.
#pragma once

#include "FileDescriptor.h"
#include "SocketWatcher.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class ConnectionAcceptor : public QObject, private SocketWatcher::Client {
    Q_OBJECT

public:
    // `freeDescriptor` closes something of the owner's and says whether it did.
    ConnectionAcceptor(FileDescriptor socket, SocketWatcher &watcher, std::function<void(FileDescriptor)> accepted,
                       std::function<bool()> freeDescriptor, QObject *parent = nullptr);
    ~ConnectionAcceptor() override;

    static constexpr int retryMs = 100;
    // Connections taken in one wake-up; the rest wait for the next pass of the loop, so that the
    // connections already open are served in between.
    static constexpr int acceptsPerWake = 64;

private:
    void readable() override;
    void writable() override {}
    bool connectionWaiting() const;
    void pauseAccepting();

    FileDescriptor m_socket;
    QPointer<SocketWatcher> m_watcher;
    std::function<void(FileDescriptor)> m_accepted;
    std::function<bool()> m_freeDescriptor;
    QTimer m_retry;
};
