// A tiny HTTP/1.1 server on 127.0.0.1 for the update tests: fixed answers by path, one request
// per connection, every request path recorded, and how much of each body was sent when the
// client closed the connection. As a proxy (QNetworkProxy::setApplicationProxy) it
// also sees requests meant for other hosts: those are recorded and answered by their whole address.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

class TestHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;      // sent as the Location header when set
        qsizetype sendAtMost = -1; // that many bytes of the answer, then nothing more, ever
        int pieceGapMs = 0;        // the body in ten pieces this far apart
        // Sent as the Content-Length instead of the body's size; the body then follows and the
        // connection stays open, the rest never comes.
        qint64 declaredLength = -1;
        bool endless = false;      // the body again and again in chunks, as fast as they are taken
    };

    TestHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void answer(const QString &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    const QStringList &requests() const { return m_requests; }
    // The bytes of the body sent to the path's last client when it closed the connection;
    // nothing while it is open.
    std::optional<qint64> sentWhenClosed(const QString &path) const
    {
        return m_closed.contains(path) ? std::optional<qint64>(m_closed.value(path)) : std::nullopt;
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        QString path = QString::fromLatin1(words.value(1));
        const QUrl absolute(path);
        if (absolute.host() == QStringLiteral("127.0.0.1") && absolute.port() == m_server.serverPort())
            path = absolute.path(); // a proxied request for this server itself
        m_pending.remove(socket);
        m_requests.append(path);
        m_closed.remove(path);
        const Answer answer = m_answers.value(path, Answer{404, "not found"});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
        if (answer.endless) {
            head += "Transfer-Encoding: chunked\r\n";
        } else {
            head += "Content-Length: "
                + QByteArray::number(answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size()) + "\r\n";
        }
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        if (answer.endless || answer.declaredLength >= 0) {
            const QByteArray start = head + "Connection: close\r\n\r\n";
            // Counted from the first byte of the body, as handed to the kernel.
            auto sent = std::make_shared<qint64>(-start.size());
            connect(socket, &QTcpSocket::bytesWritten, socket, [sent](qint64 bytes) { *sent += bytes; });
            connect(socket, &QTcpSocket::disconnected, this, [this, path, sent] { m_closed.insert(path, qMax(*sent, 0)); });
            if (!answer.endless) {
                socket->write(start + answer.body);
                return;
            }
            // Another chunk whenever the last ones have gone out.
            const QByteArray chunk = QByteArray::number(answer.body.size(), 16) + "\r\n" + answer.body + "\r\n";
            socket->write(start + chunk);
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
                if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size())
                    socket->write(chunk);
            });
            return;
        }
        const QByteArray whole = head + "Connection: close\r\n\r\n" + answer.body;
        if (answer.sendAtMost >= 0) {
            socket->write(whole.left(answer.sendAtMost));
            return;
        }
        if (answer.pieceGapMs > 0) {
            socket->write(head + "Connection: close\r\n\r\n");
            const qsizetype piece = (answer.body.size() + 9) / 10;
            for (int i = 0; i < 10; ++i) {
                QTimer::singleShot(answer.pieceGapMs * (i + 1), socket, [socket, i, piece, body = answer.body] {
                    socket->write(body.mid(i * piece, piece));
                    if (i == 9)
                        socket->disconnectFromHost();
                });
            }
            return;
        }
        socket->write(whole);
        socket->disconnectFromHost();
    }

    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QStringList m_requests;
    QHash<QString, qint64> m_closed;
    QTcpServer m_server; // last: its connections, which record into the members above, go first
};
