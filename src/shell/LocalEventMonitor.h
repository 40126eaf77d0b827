// Sees events of chosen types on their way to any of the program's Qt Quick windows (the control
// window and the output windows), before the window hands them to its items. Dialogs of Qt
// Widgets are not Qt Quick windows and keep their keys.
#pragma once

#include <QEvent>
#include <QList>
#include <QObject>

#include <functional>

class QQuickWindow;

class LocalEventMonitor : public QObject {
    Q_OBJECT

public:
    // The handler returns true when it consumed the event.
    using Handler = std::function<bool(QQuickWindow &window, QEvent &event)>;

    // Watches the whole application from now on, for as long as the monitor exists.
    LocalEventMonitor(QList<QEvent::Type> types, Handler handler, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QEvent::Type> m_types;
    Handler m_handler;
};
