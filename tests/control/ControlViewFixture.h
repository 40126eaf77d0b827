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
        // The built-in demos open with whatever videos their folder holds.
        for (const char *name : {"Demo 1 Red.mp4", "Demo 2 Blue.mp4", "Demo 3 Green.mp4"})
            fixture.videoFile(QString::fromLatin1(name));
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
    QString text(const char *name) const
    {
        QObject *found = find(name);
        EXPECT_NE(found, nullptr) << name;
        return found ? found->property("text").toString() : QString();
    }
    bool shown(const char *name) const { return find(name) && item(name)->isVisible(); }

    // Resizes the window and waits until its items are laid out for the new size.
    void resizeWindow(QSize size)
    {
        window->resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(size); }, 30000));
        QQuickTest::qWaitForPolish(window.get());
    }

    // A click in the middle of a visible item, once the views have placed their items (a grid
    // places its header and footer only when it is polished).
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickTest::qWaitForPolish(window.get());
        QmlWindowFixture::click(target, button);
    }
    void click(const char *name) { click(item(name)); }
};
