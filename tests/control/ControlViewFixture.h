// The whole control view in a window on the offscreen platform, on an engine of fakes, with the
// name-based helpers the view tests share.
#pragma once

#include "QmlWindowFixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <ostream>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

// Test failures print texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class ControlViewFixture : public QmlWindowFixture {
protected:
    void SetUp() override
    {
        open(R"(
import QtQuick
import Vantelo.Control
Window {
    id: root
    required property QtObject testEngine
    width: 1180; height: 760; visible: true
    ControlView { objectName: "controlView"; anchors.fill: parent; engine: root.testEngine }
}
)");
    }

    QObject *find(const char *name) const { return QmlWindowFixture::find(QString::fromLatin1(name)); }
    QQuickItem *item(const char *name) const { return QmlWindowFixture::item(QString::fromLatin1(name)); }
    QList<QQuickItem *> items(const char *name) const { return all(QString::fromLatin1(name)); }
    QString text(const char *name) const { return find(name)->property("text").toString(); }
    bool shown(const char *name) const { return find(name) && item(name)->isVisible(); }

    // A click in the middle of a visible item, once the views have placed their items (a grid
    // places its header and footer only when it is polished).
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickTest::qWaitForPolish(window.get());
        QmlWindowFixture::click(target, button);
    }
    void click(const char *name) { click(item(name)); }
};
