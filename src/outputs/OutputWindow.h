// The platform window of one output. A preview window has no close button, but the window
// manager can still ask it to close (a keyboard shortcut, a taskbar menu): the request is
// refused, because the engine owns the window and closing it would lose the layout's state.
#pragma once

#include <QQuickView>

class OutputWindow : public QQuickView {
    Q_OBJECT

public:
    OutputWindow(QQmlEngine *engine, QWindow *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};
