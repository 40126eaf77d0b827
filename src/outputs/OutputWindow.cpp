#include "OutputWindow.h"

#include <QEvent>

OutputWindow::OutputWindow(QQmlEngine *engine, QWindow *parent) : QQuickView(engine, parent)
{
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(Qt::black);
}

bool OutputWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QQuickView::event(event);
}
