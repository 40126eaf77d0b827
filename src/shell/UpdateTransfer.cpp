#include "UpdateTransfer.h"

#include "UpdateChecker.h"

#include <QNetworkReply>

UpdateTransfer::UpdateTransfer(QNetworkAccessManager &network, QNetworkRequest request,
                               std::chrono::milliseconds stallLimit, Sink sink, QObject *parent)
    : QObject(parent), m_sink(std::move(sink))
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_reply = network.get(request);

    m_stall.setSingleShot(true);
    m_stall.setInterval(stallLimit);
    connect(&m_stall, &QTimer::timeout, this, [this] { stop(Outcome::stalled); });
    // Any sign of life from the server counts as a byte.
    const auto alive = [this] {
        if (m_outcome == Outcome::running)
            m_stall.start();
    };
    connect(m_reply, &QNetworkReply::metaDataChanged, this, alive);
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

void UpdateTransfer::take()
{
    if (m_outcome != Outcome::running)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (!chunk.isEmpty() && !m_sink(chunk))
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
    emit done();
}
