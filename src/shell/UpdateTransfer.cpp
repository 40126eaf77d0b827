#include "UpdateTransfer.h"

#include "UpdateChecker.h"

#include <QNetworkReply>

namespace {

// How far the network thread may read ahead of the sink. Without a bound it reads as fast as
// the server sends (measured: a chunked body on this computer, 120 MB before the sink saw its
// first byte and 850 MB before an abort reached the network thread); with one, it stops reading
// until the sink has taken the buffer, and an abort closes the connection within that buffer.
constexpr qint64 readAheadBytes = 256 * 1024;

} // namespace

UpdateTransfer::UpdateTransfer(QNetworkAccessManager &network, QNetworkRequest request,
                               std::chrono::milliseconds stallLimit, qint64 maxBytes, Sink sink, QObject *parent)
    : QObject(parent), m_maxBytes(maxBytes), m_sink(std::move(sink))
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // HTTP/1.1 only: stopping a transfer then closes its connection. Over HTTP/2 it would only
    // reset the stream and keep the connection, which a server may go on filling.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_reply = network.get(request);
    // Before the request starts, which the manager does on its next turn of the event loop.
    m_reply->setReadBufferSize(readAheadBytes);

    m_stall.setSingleShot(true);
    m_stall.setInterval(stallLimit);
    connect(&m_stall, &QTimer::timeout, this, [this] { stop(Outcome::stalled); });
    // Any sign of life from the server counts as a byte.
    const auto alive = [this] {
        if (m_outcome == Outcome::running)
            m_stall.start();
    };
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, alive] {
        alive();
        checkDeclaredLength();
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, alive);
    connect(m_reply, &QNetworkReply::readyRead, this, [this, alive] {
        alive();
        take();
    });
    connect(m_reply, &QNetworkReply::redirected, this, [this, alive](const QUrl &target) {
        if (!UpdateChecker::isAllowed(target)) {
            stop(Outcome::redirectRefused);
            return;
        }
        alive();
        emit m_reply->redirectAllowed();
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateTransfer::finish);
    m_stall.start();
}

UpdateTransfer::~UpdateTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

// A successful answer that announces a body over the limit is refused before a byte of it is
// read. Only a successful answer's length counts here: a redirect's or an error's body is no
// update (and is held to the limit as it arrives, like any other).
void UpdateTransfer::checkDeclaredLength()
{
    if (m_outcome != Outcome::running)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool known = false;
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (status >= 200 && status < 300 && known && declared > m_maxBytes)
        stop(Outcome::tooLarge);
}

void UpdateTransfer::take()
{
    if (m_outcome != Outcome::running)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    if (chunk.size() > m_maxBytes - m_received) {
        stop(Outcome::tooLarge);
        return;
    }
    m_received += chunk.size();
    if (!m_sink(chunk))
        stop(Outcome::sinkRefused);
}

// Aborting finishes the reply at once; the reason given here is the one that counts.
void UpdateTransfer::stop(Outcome outcome)
{
    if (m_outcome != Outcome::running)
        return;
    m_outcome = outcome;
    m_stall.stop();
    m_reply->abort();
}

void UpdateTransfer::finish()
{
    m_stall.stop();
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_outcome == Outcome::running) {
        take();
        if (m_outcome == Outcome::running) {
            if (m_reply->error() == QNetworkReply::NoError) {
                m_outcome = Outcome::finished;
            } else {
                m_outcome = Outcome::networkError;
                m_errorString = m_reply->errorString();
            }
        }
    }
    m_reply->disconnect(this);
    // From the event loop, never from inside the reply's own signals: an abort tells the network
    // thread to close the connection only once the reply's finished signal has been handled, and
    // an owner that opens an alert at done() would hold the connection open under it.
    QMetaObject::invokeMethod(this, &UpdateTransfer::done, Qt::QueuedConnection);
}
