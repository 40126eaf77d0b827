// The keyboard map and the click rule, watching every key and left click that reaches one of
// the program's Qt Quick windows.
#pragma once

#include <QObject>

class LocalEventMonitor;
class PlayerEngine;
class QEvent;
class QQuickWindow;

class InputMonitors : public QObject {
    Q_OBJECT

public:
    // Watches from now on, for as long as the object exists.
    explicit InputMonitors(PlayerEngine &engine, QObject *parent = nullptr);

private:
    // True when the map consumed the key.
    bool handleKey(QQuickWindow &window, QEvent &event);
    // A click outside the text field being edited ends the editing; the click always goes on.
    bool handleClick(QQuickWindow &window, QEvent &event);

    PlayerEngine &m_engine;
    LocalEventMonitor *m_keyMonitor = nullptr;
    LocalEventMonitor *m_clickMonitor = nullptr;
};
