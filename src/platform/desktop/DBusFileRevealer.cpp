/*
 * Sends ShowItems asynchronously and opens the containing folder instead when the bus is down or
 * the call ends in an error. Either way revealed is emitted once per reveal call, and it carries
 * true only after the file manager answered without error.
 */
#include "DBusFileRevealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");
// A file manager that has to be started first may take a while; then the folder opens.
constexpr int answerLimitMs = 5000;

} // namespace

DBusFileRevealer::DBusFileRevealer(QObject *parent) : DBusFileRevealer(QDBusConnection::sessionBus(), parent) {}

DBusFileRevealer::DBusFileRevealer(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

void DBusFileRevealer::reveal(const QString &filePath)
{
    if (!m_bus.isConnected()) {
        openFolder(filePath);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty; the path becomes one
    // fully encoded file URI.
    call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerLimitMs), this);
    // The lambda captures filePath by value because it runs after reveal has returned. A call with
    // no answer within answerLimitMs finishes as an error and takes the folder path.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, filePath](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (done->isError()) {
            openFolder(filePath);
            return;
        }
        emit revealed(filePath, true);
    });
}

void DBusFileRevealer::openFolder(const QString &filePath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
    emit revealed(filePath, false);
}
