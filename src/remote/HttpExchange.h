// One connection of the remote server, from its one read to its close. A connection that sends
// nothing is closed after a while, or earlier when its place is wanted. After the one read,
// whatever else the client sends (a request body) is read and dropped while the answer goes out
// and, once the sending side is shut, for a short while more: closing a socket with unread
// bytes would reset the connection and could destroy the answer on its way. Both the dropping
// and the waiting are bounded. A request that cannot be read is closed without a byte. Lives
// on the server thread and deletes itself when done.
#pragma once

#include "FileDescriptor.h"
#include "SocketWatcher.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class HttpExchange : public QObject, private SocketWatcher::Client {
    Q_OBJECT

public:
    // The answer's bytes for what the one read brought; none: close without answering.
    using Responder = std::function<std::optional<QByteArray>(const QByteArray &request)>;

    static constexpr qsizetype maxRequestBytes = 65536;
    // How long sending the answer may take; how long the client may take to close after it;
    // how much it may send beyond the one read.
    static constexpr int sendLimitMs = 10'000;
    static constexpr int closeLimitMs = 1'000;
    static constexpr qsizetype drainLimitBytes = 1 << 20;

    // Takes over the connected socket and reads at once when the request is already there;
    // without a byte for `idleLimitMs` it closes. The watcher must outlive the exchange.
    HttpExchange(FileDescriptor socket, SocketWatcher &watcher, Responder responder, int idleLimitMs,
                 QObject *parent = nullptr);
    ~HttpExchange() override;

    // Nothing has arrived yet.
    bool awaitingRequest() const { return m_phase == Phase::reading; }
    // Reads the request now if it has come since the last look (its readiness may not have been
    // reported yet); whether the connection still waits for one.
    bool stillAwaitingRequest();
    // The socket is closed; the object goes at the next pass of the event loop.
    bool ended() const { return m_phase == Phase::done; }
    // Closes the connection at once, without an answer, whatever it was doing.
    void close() { finish(); }

private:
    enum class Phase { reading, sending, closing, done };

    void readable() override;
    void writable() override;
    void sendPending();
    void drain();
    void watch(bool write);
    void finish();

    FileDescriptor m_socket;
    SocketWatcher &m_watcher;
    Responder m_responder;
    Phase m_phase = Phase::reading;
    QTimer m_deadline;
    QByteArray m_answer;
    qsizetype m_sent = 0;
    qsizetype m_drained = 0;
    bool m_clientDone = false; // the client shut its sending side
};
