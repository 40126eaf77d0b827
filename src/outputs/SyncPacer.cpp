/*
 * Holds back a Qt Quick window's update requests on the main thread while its render thread is
 * drawing, then sends one held request once the frame is done. The render thread sets and clears
 * m_drawing through direct connections, and the event filter on the main thread swallows
 * UpdateRequest while drawing and sets m_held. Only the caller that switches m_held from true to
 * false sends the request, so it goes out once. A 250 ms single-shot timer releases it if no
 * frame-end signal comes.
 */
#include "SyncPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

namespace {

constexpr int fallbackMs = 250;

} // namespace

SyncPacer *SyncPacer::attach(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    // At most one pacer per window: a second attach returns the existing child.
    if (auto *pacer = window->findChild<SyncPacer *>(QString(), Qt::FindDirectChildrenOnly))
        return pacer;
    return new SyncPacer(window);
}

SyncPacer::SyncPacer(QQuickWindow *window) : QObject(window), m_window(window)
{
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(fallbackMs);
    connect(&m_fallback, &QTimer::timeout, this, [this] {
        if (m_held.exchange(false))
            releaseUpdate();
    });
    // Emitted on the render thread: handled there, at once.
    connect(window, &QQuickWindow::beforeRendering, this, &SyncPacer::frameStarted, Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &SyncPacer::frameDone, Qt::DirectConnection);
    // Several end signals clear the flag, so a frame that never swaps still releases the held
    // request.
    connect(window, &QQuickWindow::afterFrameEnd, this, &SyncPacer::frameDone, Qt::DirectConnection);
    connect(window, &QQuickWindow::sceneGraphInvalidated, this, &SyncPacer::frameDone, Qt::DirectConnection);
    window->installEventFilter(this);
}

void SyncPacer::frameStarted()
{
    m_drawing.store(true);
}

void SyncPacer::frameDone()
{
    m_drawing.store(false);
    // Whoever clears the flag sends the update: here, or the filter that saw the frame end.
    if (m_held.exchange(false)) {
        // Queued to the main thread; the QPointer skips the call if the pacer was deleted
        // meanwhile.
        QMetaObject::invokeMethod(this, [self = QPointer(this)] {
            if (self)
                self->releaseUpdate();
        }, Qt::QueuedConnection);
    }
}

bool SyncPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::UpdateRequest || m_passing || !m_drawing.load())
        return QObject::eventFilter(watched, event);
    m_held.store(true);
    // The frame may have ended between the two looks; then this update goes through now.
    if (!m_drawing.load() && m_held.exchange(false))
        return QObject::eventFilter(watched, event);
    // Counts the requests held back.
    ++m_heldBack;
    if (!m_fallback.isActive())
        m_fallback.start();
    return true;
}

void SyncPacer::releaseUpdate()
{
    m_fallback.stop();
    if (!m_window)
        return;
    // m_passing lets this request through the filter instead of holding it again.
    m_passing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_passing = false;
}
