#include "LocalEventMonitor.h"

#include <QCoreApplication>
#include <QQuickWindow>

LocalEventMonitor::LocalEventMonitor(QList<QEvent::Type> types, Handler handler, QObject *parent)
    : QObject(parent), m_types(std::move(types)), m_handler(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool LocalEventMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A window passes its input on to its items as events of their own; only the window's
    // copy counts, so each key and click is seen once.
    if (!m_types.contains(event->type()) || !watched->isWindowType())
        return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    return window && m_handler(*window, *event);
}
