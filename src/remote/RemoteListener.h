// The server thread's side of the remote: the listening socket, every connection and the
// routes. Made on the main thread and moved to the server thread before anything reaches it;
// from then on its slots are reached only by queued calls, so the code, the engine and the
// lock-out are read and written on that one thread.
#pragma once

#include "ConnectionLimits.h"
#include "FileDescriptor.h"
#include "OpenConnections.h"
#include "RemoteRouter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ConnectionAcceptor;
class EngineBodies;
class SocketWatcher;
class MainThreadHop;
class PlayerEngine;
class FrameGrabber;
class StateSnapshot;

class RemoteListener : public QObject {
    Q_OBJECT

public:
    RemoteListener(QByteArray page, MainThreadHop &hop, FrameGrabber &frames, StateSnapshot &snapshot,
                   ConnectionLimits limits);
    ~RemoteListener() override;

    // Server thread, through queued calls.
    void setEngine(const QPointer<PlayerEngine> &engine);
    void setCode(const QString &code);
    // Accepts connections on the listening socket until stopListening(); connections already
    // accepted are not touched by stopping.
    void listen(FileDescriptor socket);
    void stopListening();

private:
    void accepted(FileDescriptor connection);
    std::optional<QByteArray> answer(const QByteArray &request);

    std::unique_ptr<EngineBodies> m_bodies;
    RemoteRouter m_router;
    const ConnectionLimits m_limits;
    OpenConnections m_open;
    ConnectionAcceptor *m_acceptor = nullptr;
    SocketWatcher *m_connections = nullptr; // made on the server thread by the first listen()
};
