// Readiness of many sockets through one epoll set that a single notifier puts on the thread's
// event loop: an idle connection costs the loop nothing, however many are open, where a notifier
// of its own would be polled on every pass of the loop. Used on the server thread only.
#pragma once

#include "FileDescriptor.h"

#include <QObject>

class QSocketNotifier;

class SocketWatcher : public QObject {
    Q_OBJECT

public:
    class Client {
    public:
        virtual void readable() = 0; // also on an error or a hang-up
        virtual void writable() = 0; // also on an error or a hang-up

    protected:
        ~Client() = default;
    };

    explicit SocketWatcher(QObject *parent = nullptr);
    ~SocketWatcher() override;

    // Adds the socket or changes what is watched. The client must stay alive until unwatch()
    // and until control is back in the event loop (deleteLater() after unwatch() is enough).
    void watch(int socket, Client *client, bool read, bool write);
    void unwatch(int socket);

private:
    void dispatch();

    FileDescriptor m_epoll;
    QSocketNotifier *m_notifier = nullptr;
};
