// In QML, `SyncPacing { window: … }` keeps the main thread from waiting on that window's render
// thread (SyncPacer). The pacer belongs to the window, so this element may come and go.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class SyncPacing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    using QObject::QObject;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

signals:
    void windowChanged();

private:
    QPointer<QQuickWindow> m_window;
};
