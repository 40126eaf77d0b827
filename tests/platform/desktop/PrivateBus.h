// A D-Bus session bus of a test's own, ended with the test, for the adapters that talk to
// desktop services.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// Empty `address` when dbus-daemon is not available.
class PrivateBus {
public:
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        if (!QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 30000))
            return;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

    QDBusConnection connect(const QString &name) const { return QDBusConnection::connectToBus(address, name); }

    QString address;

private:
    QProcess m_daemon;
};
