/*
 * Wires the server thread's pieces together. Accepted sockets pass the OpenConnections room check
 * and become HttpExchange objects; their requests come back to answer(), which takes the target
 * from the request line and asks the router for the bytes. setEngine and setCode forward to the
 * bodies and to the access guard.
 */
#include "RemoteListener.h"

#include "ConnectionAcceptor.h"
#include "EngineBodies.h"
#include "HttpExchange.h"
#include "RequestLine.h"
#include "SocketWatcher.h"

RemoteListener::RemoteListener(QByteArray page, MainThreadHop &hop, FrameGrabber &frames, StateSnapshot &snapshot,
                               ConnectionLimits limits)
    : m_bodies(std::make_unique<EngineBodies>(hop, frames, snapshot)), m_router(std::move(page), *m_bodies), m_limits(limits),
      m_open(limits.maxOpen)
{
}

RemoteListener::~RemoteListener() = default;

void RemoteListener::setEngine(const QPointer<PlayerEngine> &engine)
{
    m_bodies->setEngine(engine);
}

void RemoteListener::setCode(const QString &code)
{
    m_router.guard().setCode(code);
}

void RemoteListener::listen(FileDescriptor socket)
{
    // A second listen replaces the acceptor; the SocketWatcher is kept and shared by old and new
    // connections.
    stopListening();
    if (!m_connections)
        m_connections = new SocketWatcher(this);
    // Out of descriptors, the connection that waits longest for a request makes way.
    m_acceptor = new ConnectionAcceptor(
        std::move(socket), *m_connections, [this](FileDescriptor connection) { accepted(std::move(connection)); },
        [this] { return m_open.closeOldestIdle(); }, this);
}

void RemoteListener::stopListening()
{
    delete m_acceptor;
    m_acceptor = nullptr;
}

void RemoteListener::accepted(FileDescriptor connection)
{
    // With every place taken by a connection being answered, the newcomer is closed unanswered.
    if (!m_open.makeRoom())
        return;
    m_open.add(new HttpExchange(std::move(connection), *m_connections,
                                [this](const QByteArray &request) { return answer(request); }, m_limits.idleMs, this));
}

std::optional<QByteArray> RemoteListener::answer(const QByteArray &request)
{
    const std::optional<QByteArray> target = RequestLine::target(request);
    // A request line that yields no target gets nullopt, not a routed answer.
    if (!target)
        return std::nullopt;
    return m_router.route(*target).bytes();
}
