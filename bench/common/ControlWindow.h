// The whole control window of a benchmark, on an engine of its own (header only).
#pragma once

#include "BenchSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace BenchSupport {

// The control window at 1600 × 1100 on `engine`, once it has drawn its first frame; null, with
// the reason printed, when it does not load or draws nothing within a minute. `name` tells the
// benchmark's windows apart in QML's messages.
inline std::unique_ptr<QQuickWindow> openControlWindow(QQmlEngine &qml, QObject *engine, const QString &name)
{
    QQmlComponent component(&qml);
    component.setData(controlWindowQml, QUrl::fromLocalFile(QStringLiteral("/%1/Window.qml").arg(name)));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("engine"), QVariant::fromValue<QObject *>(engine)}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        print(QStringLiteral("FAIL: the control window did not load: %1").arg(component.errorString()));
        return nullptr;
    }
    root.release();
    std::unique_ptr<QQuickWindow> owned(window);
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    const bool drawn = runUntil([&frames] { return frames > 0; }, 60000);
    QObject::disconnect(counting);
    if (!drawn) {
        print(QStringLiteral("FAIL: the empty window drew no frame"));
        return nullptr;
    }
    return owned;
}

} // namespace BenchSupport
