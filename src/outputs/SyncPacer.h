// Keeps the main thread from waiting on a window's render thread. With Qt Quick's threaded render
// loop, a window's update blocks the main thread until the window's render thread has finished
// its previous frame and taken the new scene; on a software rasteriser a large window's frame
// (drawn at the swap) takes tens of milliseconds, and so every timer, input event and other
// window waited that long. The pacer holds a window's update back while its render thread is
// still drawing and lets it through the moment that frame is done: the frame shows the newest
// scene, the main thread never waits for a frame in flight.
//
// It lives as a child of its window (attach()); the window stops its render thread before its
// children go, so the render thread never calls into a pacer that is gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

class QQuickWindow;

class SyncPacer : public QObject {
    Q_OBJECT

public:
    // Main thread. The window's pacer, made on first use; null for no window.
    static SyncPacer *attach(QQuickWindow *window);

    // Main thread. Updates held back so far (each one would have blocked the main thread).
    int heldBack() const { return m_heldBack; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SyncPacer(QQuickWindow *window);

    // Render thread: a frame begins drawing, a frame is done.
    void frameStarted();
    void frameDone();
    // Main thread: the held-back update, now.
    void releaseUpdate();

    QPointer<QQuickWindow> m_window;
    std::atomic<bool> m_drawing{false};
    std::atomic<bool> m_held{false};
    bool m_passing = false;
    int m_heldBack = 0;
    // Should the end of a frame never be told (a frame Qt drops without drawing), a held update
    // goes through after this long all the same, waiting as it would have without the pacer.
    QTimer m_fallback;
};
