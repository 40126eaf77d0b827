/*
 * Attaches the pacer to each newly bound window, then notifies QML.
 */
#include "SyncPacing.h"

#include "SyncPacer.h"

void SyncPacing::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    SyncPacer::attach(window);
    emit windowChanged();
}
