#include "RemoteListener.h"

#include "EngineBodies.h"
#include "HttpExchange.h"
#include "RequestLine.h"
#include "SocketWatcher.h"

#include <QTcpServer>
#include <QTimer>

namespace {

// Hands each accepted socket over as it stands, without a QTcpSocket around it.
class DescriptorServer : public QTcpServer {
public:
    explicit DescriptorServer(std::function<void(FileDescriptor)> onAccepted, QObject *parent)
        : QTcpServer(parent), m_onAccepted(std::move(onAccepted))
    {
        // Out of descriptors, QTcpServer stops accepting for good; try again a moment later.
        connect(this, &QTcpServer::acceptError, this, [this] {
            QTimer::singleShot(retryAcceptMs, this, [this] { resumeAccepting(); });
        });
    }

protected:
    void incomingConnection(qintptr descriptor) override { m_onAccepted(FileDescriptor(int(descriptor))); }

private:
    static constexpr int retryAcceptMs = 500;
    std::function<void(FileDescriptor)> m_onAccepted;
};

} // namespace

RemoteListener::RemoteListener(QByteArray page, MainThreadHop &hop, FrameGrabber &frames)
    : m_bodies(std::make_unique<EngineBodies>(hop, frames)), m_router(std::move(page), *m_bodies)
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
    stopListening();
    if (!m_connections)
        m_connections = new SocketWatcher(this);
    auto *server = new DescriptorServer([this](FileDescriptor connection) { accepted(std::move(connection)); }, this);
    if (!server->setSocketDescriptor(socket.get())) {
        delete server;
        return;
    }
    socket.release(); // the server closes it now
    m_server = server;
}

void RemoteListener::stopListening()
{
    delete m_server;
    m_server = nullptr;
}

void RemoteListener::accepted(FileDescriptor connection)
{
    new HttpExchange(std::move(connection), *m_connections,
                     [this](const QByteArray &request) { return answer(request); }, this);
}

std::optional<QByteArray> RemoteListener::answer(const QByteArray &request)
{
    const std::optional<QByteArray> target = RequestLine::target(request);
    if (!target)
        return std::nullopt;
    return m_router.route(*target).bytes();
}
