/*
 * Owns the remote's thread and the objects shared with it. The hop to the main thread, the frame
 * grabber and the state snapshot live here, while the RemoteListener is moved to the thread and
 * reached only through queued calls. start hands over the engine and the code every time, but
 * opens the listening socket only once. stop ends accepting and clears the status, and leaves
 * accepted connections running.
 */
#include "RemoteServer.h"

#include "FrameGrabber.h"
#include "ListeningSocket.h"
#include "LocalAddress.h"
#include "MainThreadHop.h"
#include "PlayerEngine.h"
#include "PreviewFrames.h"
#include "RemoteListener.h"
#include "RemotePage.h"
#include "StateSnapshot.h"

#include <QPointer>

#include <cerrno>

RemoteServer::RemoteServer(QObject *parent) : RemoteServer(QHostAddress(), defaultPort, {}, parent) {}

RemoteServer::RemoteServer(const QHostAddress &address, quint16 port, ConnectionLimits limits, QObject *parent)
    : QObject(parent),
      m_address(address),
      m_port(port),
      m_hop(std::make_unique<MainThreadHop>(this)),
      m_frames(std::make_unique<FrameGrabber>(nullptr, PreviewFrames::cachedFiles)),
      m_snapshot(std::make_unique<StateSnapshot>())
{
    m_thread.setObjectName(QStringLiteral("remote"));
    m_queue = new RemoteListener(RemotePage::bytes(), *m_hop, *m_frames, *m_snapshot, limits);
    m_queue->moveToThread(&m_thread);
    // The listener is deleted on its own thread once that thread's loop finishes after quit.
    connect(&m_thread, &QThread::finished, m_queue, &QObject::deleteLater);
    m_thread.start();
}

RemoteServer::~RemoteServer()
{
    // Done before quit and wait, while the thread may still be inside a call that uses the hop or
    // the grabber.
    m_hop->close();
    m_frames->stopWaiting();
    m_thread.quit();
    m_thread.wait();
}

void RemoteServer::start(PlayerEngine *engine, const QString &code)
{
    m_snapshot->follow(engine);
    QMetaObject::invokeMethod(m_queue, [queue = m_queue, engine = QPointer(engine), code] {
        queue->setEngine(engine);
        queue->setCode(code);
    }, Qt::QueuedConnection);
    // A listener that is already open, or that failed, is not reopened; only the engine and code
    // above are refreshed.
    if (m_listener != Listener::none)
        return;

    auto opened = ListeningSocket::open(m_address, m_port);
    if (auto *failure = std::get_if<ListeningSocket::Failure>(&opened)) {
        if (failure->error == EADDRINUSE) {
            // The listener stays in its failed state until the remote is switched off.
            m_listener = Listener::failed;
            m_failure = QStringLiteral("Phone remote couldn’t start (port 8090 busy?)");
            // For a busy port the message is posted to the event loop; other failures set it
            // directly.
            QMetaObject::invokeMethod(this, [engine = QPointer(engine), text = m_failure] {
                if (engine)
                    engine->setMessage(text);
            }, Qt::QueuedConnection);
        } else {
            m_failure = QStringLiteral("Phone remote couldn’t start: ") + failure->text;
            if (engine)
                engine->setMessage(m_failure);
        }
        return;
    }
    FileDescriptor socket = std::move(std::get<FileDescriptor>(opened));
    m_listeningPort = ListeningSocket::port(socket);
    m_listener = Listener::listening;
    m_failure.clear();
    // The socket travels in a shared_ptr and is moved out on the server thread, where listen takes
    // ownership of it.
    QMetaObject::invokeMethod(m_queue, [queue = m_queue, socket = std::make_shared<FileDescriptor>(std::move(socket))] {
        queue->listen(std::move(*socket));
    }, Qt::QueuedConnection);
}

void RemoteServer::stop()
{
    // Connections already accepted are still answered, through the hop.
    m_snapshot->follow(nullptr);
    // Only the listening state has an acceptor to stop. A failed state just resets to none, so the
    // next start tries again.
    if (m_listener == Listener::listening)
        QMetaObject::invokeMethod(m_queue, &RemoteListener::stopListening, Qt::QueuedConnection);
    m_listener = Listener::none;
    m_listeningPort = 0;
    m_failure.clear();
}

void RemoteServer::updateCode(const QString &code)
{
    QMetaObject::invokeMethod(m_queue, [queue = m_queue, code] { queue->setCode(code); }, Qt::QueuedConnection);
}

QString RemoteServer::localIPAddress() const
{
    return LocalAddress::current().value_or(QString());
}
