#include "OutputWindow.h"

#include "SyncPacer.h"

#include <QEvent>

OutputWindow::OutputWindow(QQmlEngine *engine, QWindow *parent) : QQuickView(engine, parent)
{
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(Qt::black);
    // Several output windows and the control window share the main thread: none may hold it
    // while its own render thread finishes a frame.
    SyncPacer::attach(this);
}

bool OutputWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QQuickView::event(event);
}
