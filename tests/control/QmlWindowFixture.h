// A real Qt Quick window on the offscreen platform holding one piece of the control window's
// QML on an engine of fakes, with the mouse helpers the gesture tests share.
#pragma once

#include "EngineFixture.h"
#include "OutputQml.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline QGuiApplication &guiApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        // The cards' live previews draw with the output windows' VideoView.
        OutputQml::registerTypes();
        static int argc = 1;
        static char name[] = "control-qml-test";
        static char *argv[] = {name, nullptr};
#ifdef QT_WIDGETS_LIB
        // With Qt Widgets linked, QTest's mouse and key helpers take the application for a
        // QApplication, as the program's is.
        return new QApplication(argc, argv); // kept for the whole test process
#else
        return new QGuiApplication(argc, argv); // kept for the whole test process
#endif
    }();
    return *app;
}

// The object named `name` under `root`: QObject children, and for items also their child items,
// since the items a Repeater or a Loader makes have no QObject parent.
inline QObject *findNamed(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject *child : root->children()) {
        if (QObject *found = findNamed(child, name))
            return found;
    }
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (child->parent() != item) { // not met among the QObject children
                if (QObject *found = findNamed(child, name))
                    return found;
            }
        }
    }
    return nullptr;
}

// Every item of that name under `root`, as findNamed() searches.
inline void collectNamed(QObject *root, const QString &name, QList<QQuickItem *> &into)
{
    if (auto *item = qobject_cast<QQuickItem *>(root); item && item->objectName() == name && !into.contains(item))
        into.append(item);
    for (QObject *child : root->children())
        collectNamed(child, name, into);
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (child->parent() != item)
                collectNamed(child, name, into);
        }
    }
}

// The visible menu item with this text at or under `under`.
inline QQuickItem *visibleMenuItem(QQuickItem *under, const QString &label)
{
    if (under->inherits("QQuickMenuItem") && under->isVisible() && under->property("text").toString() == label)
        return under;
    for (QQuickItem *child : under->childItems()) {
        if (QQuickItem *found = visibleMenuItem(child, label))
            return found;
    }
    return nullptr;
}

class QmlWindowFixture : public ::testing::Test {
protected:
    // `qml` is a Window whose required property `testEngine` receives the engine.
    void open(const char *qml)
    {
        QQmlComponent component(&qmlEngine);
        component.setData(qml, QUrl::fromLocalFile(QStringLiteral("/control-qml-test/Window.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("testEngine"), QVariant::fromValue<QObject *>(engine)}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QObject *find(const QString &name) const
    {
        if (QObject *found = findNamed(window->contentItem(), name))
            return found;
        return findNamed(window.get(), name);
    }
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> found;
        collectNamed(window->contentItem(), name, found);
        collectNamed(window.get(), name, found);
        return found;
    }
    QQuickItem *item(const QString &name) const
    {
        auto *found = qobject_cast<QQuickItem *>(find(name));
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QPoint scenePoint(QQuickItem *target, QPointF local) const { return target->mapToScene(local).toPoint(); }

    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        QTest::mouseClick(window.get(), button, Qt::NoModifier,
                          scenePoint(target, QPointF(target->width() / 2, target->height() / 2)));
    }

    // The visible menu item with this text, in any open menu (open popups stand in the window's
    // overlay, among the content item's descendants).
    QQuickItem *menuItem(const QString &label) const
    {
        return visibleMenuItem(window->contentItem(), label);
    }
    QQuickItem *waitForMenuItem(const QString &label) const
    {
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = menuItem(label)) != nullptr; }, 30000))
            ADD_FAILURE() << "no menu item " << label.toStdString();
        return found;
    }

    // The GUI application has to come before the fixture, which would make a plain one.
    struct GuiFirst {
        GuiFirst() { guiApplication(); }
    } gui;
    EngineFixture fixture;
    PlayerEngine *engine = &fixture.make();
    QQmlEngine qmlEngine;
    std::unique_ptr<QQuickWindow> window;
};
