// One GET of the updater, held to its rules: every redirect must lead to an address that
// UpdateChecker::isAllowed accepts, a transfer that receives nothing for the stall limit gives
// up, a body longer than its limit is refused (by its declared length before any of it is
// read, else at the byte that passes it), and the body goes chunk by chunk to a sink that may
// refuse more (a failed write, a full disk). Whatever ends it closes the connection at once:
// the network thread reads no further ahead of the sink than a small buffer, so that neither
// a body that never ends nor a refused one is read on in the background. Its owner deletes it
// after done(); the reply stays the network manager's, so that a manager that goes first takes
// its replies with it.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QNetworkReply;

class UpdateTransfer : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        running,
        finished,        // the whole body arrived with a successful status
        networkError,    // no answer, an error status or a broken body; see status() and errorString()
        redirectRefused, // the server sent it to an address that is not allowed
        stalled,         // nothing arrived for the stall limit
        tooLarge,        // the body is, or says it is, longer than the limit
        sinkRefused,     // the sink took no more
    };
    // Takes every chunk of the body in order; false stops the transfer.
    using Sink = std::function<bool(const QByteArray &chunk)>;

    UpdateTransfer(QNetworkAccessManager &network, QNetworkRequest request, std::chrono::milliseconds stallLimit,
                   qint64 maxBytes, Sink sink, QObject *parent = nullptr);
    ~UpdateTransfer() override;

    Outcome outcome() const { return m_outcome; }
    int status() const { return m_status; }
    QString errorString() const { return m_errorString; }

signals:
    // Once, when the transfer has ended in any way; from the event loop, after the reply has
    // done its own part of the ending (an abort has reached the network thread).
    void done();

private:
    void checkDeclaredLength();
    void take();
    void stop(Outcome outcome);
    void finish();

    QPointer<QNetworkReply> m_reply;
    qint64 m_maxBytes = 0;
    qint64 m_received = 0;
    Sink m_sink;
    QTimer m_stall;
    Outcome m_outcome = Outcome::running;
    int m_status = 0;
    QString m_errorString;
};
