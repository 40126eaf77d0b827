// The phone remote's HTTP server: listens on port 8090 of every local address, answers one
// request per connection on its own thread, and reaches the engine by hops to the main thread.
//
// Who does what: the main thread opens and closes the listening socket (so a busy port is
// known at once) and hands engine, code and socket to the server thread by queued calls; the
// server thread accepts, reads, checks the code, routes and decodes preview frames, and waits
// for the main thread for every engine document or command but the state, which it takes from
// the main thread's snapshot while that is current. The main thread never waits for
// the server thread, except once when the server goes: it first calls off every hop, so the
// server thread answers what is pending with the failure bodies and stops.
#pragma once

#include "ConnectionLimits.h"
#include "RemoteServerControl.h"

#include <QHostAddress>
#include <QObject>
#include <QThread>

#include <memory>

class FrameGrabber;
class MainThreadHop;
class RemoteListener;
class StateSnapshot;

class RemoteServer final : public QObject, public RemoteServerControl {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 8090;

    // Main thread. Every local address, port 8090.
    explicit RemoteServer(QObject *parent = nullptr);
    // For tests: one address (127.0.0.1) and a port of their choice, 0 for a free one, and
    // limits of their choice (a shorter silence).
    RemoteServer(const QHostAddress &address, quint16 port, ConnectionLimits limits = {}, QObject *parent = nullptr);
    ~RemoteServer() override;

    void start(PlayerEngine *engine, const QString &code) override;
    void stop() override;
    void updateCode(const QString &code) override;
    QString localIPAddress() const override;
    QString failure() const override { return m_failure; }

    // The port listened on; 0 while there is no listener.
    quint16 listeningPort() const { return m_listeningPort; }

private:
    enum class Listener { none, listening, failed };

    const QHostAddress m_address;
    const quint16 m_port;
    Listener m_listener = Listener::none;
    quint16 m_listeningPort = 0;
    QString m_failure;

    std::unique_ptr<MainThreadHop> m_hop;
    std::unique_ptr<FrameGrabber> m_frames;
    std::unique_ptr<StateSnapshot> m_snapshot;
    QThread m_thread;
    RemoteListener *m_queue = nullptr; // lives on m_thread, deleted there when it ends
};
