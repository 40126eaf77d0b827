// The screensaver inhibition of the freedesktop.org session interface
// (org.freedesktop.ScreenSaver Inhibit and UnInhibit) over the session bus. Calls never block:
// a reply that comes after the wish changed is honoured then. Without a session bus, or
// without a service that answers, it quietly does nothing.
#pragma once

#include "ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

class DBusScreenSaverInhibitor : public QObject, public ScreenSaverInhibitor {
    Q_OBJECT

public:
    // On the session bus.
    explicit DBusScreenSaverInhibitor(QObject *parent = nullptr);
    explicit DBusScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
    // Releases an inhibition it holds.
    ~DBusScreenSaverInhibitor() override;

    void setInhibited(bool inhibited) override;

    bool wanted() const { return m_wanted; }
    // Whether the service granted an inhibition that is still held.
    bool isHeld() const { return m_cookie.has_value(); }

private:
    void requestInhibit();
    void release(uint cookie);

    QDBusConnection m_bus;
    bool m_wanted = false;
    bool m_requestPending = false;
    std::optional<uint> m_cookie;
};
