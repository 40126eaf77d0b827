/*
 * Keeps the session's inhibition in step with m_wanted across asynchronous replies.
 * m_requestPending stops a second Inhibit while one is on its way, and each reply either keeps its
 * cookie or hands it straight back, depending on the wish at the moment the reply arrives.
 * m_cookie holds at most one cookie.
 */
#include "DBusScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(inhibitLog, "vantelo.screensaver")

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(QObject *parent)
    : DBusScreenSaverInhibitor(QDBusConnection::sessionBus(), parent)
{
}

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
}

DBusScreenSaverInhibitor::~DBusScreenSaverInhibitor()
{
    if (m_cookie)
        release(*m_cookie);
}

void DBusScreenSaverInhibitor::setInhibited(bool inhibited)
{
    if (m_wanted == inhibited)
        return;
    m_wanted = inhibited;
    if (inhibited) {
        if (!m_cookie && !m_requestPending)
            requestInhibit();
    } else if (m_cookie) {
        release(*m_cookie);
        m_cookie.reset();
    }
    // A request still on its way is released when its cookie arrives.
}

void DBusScreenSaverInhibitor::requestInhibit()
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Vantelo") << QStringLiteral("Playing video on the output monitors");
    m_requestPending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        m_requestPending = false;
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            qCInfo(inhibitLog) << "screensaver inhibition unavailable:" << reply.error().message();
            return;
        }
        // Take true, then false before the reply comes. The false found no cookie and did nothing,
        // so the cookie goes back here with UnInhibit. With true, false, true the cookie is kept
        // instead, and no second request was ever sent.
        if (m_wanted)
            m_cookie = reply.value();
        else
            release(reply.value());
    });
}

void DBusScreenSaverInhibitor::release(uint cookie)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    call << cookie;
    // The call does not wait for a reply, since UnInhibit returns nothing this class needs.
    m_bus.send(call);
}
