// The application's window QML made on an engine and a menu model, as the program makes it, for
// tests that drive the window offscreen.
#pragma once

#include "MenuModel.h"
#include "OutputQml.h"
#include "PlayerEngine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ControlWindowLoader {

// Menu actions that reach nothing outside the test; quitting calls `quit`.
inline MenuActions quietActions(std::function<void()> quit = [] {})
{
    MenuActions actions;
    actions.isEditingText = [] { return false; };
    actions.undoText = [](bool) {};
    actions.openUrl = [](const QUrl &) {};
    actions.checkForUpdates = [](bool) {};
    actions.showAbout = [] {};
    actions.quit = std::move(quit);
    return actions;
}

// Null, with a test failure naming the QML error, when the window cannot be made.
inline std::unique_ptr<QQuickWindow> load(QQmlEngine &qml, PlayerEngine &engine, MenuModel &menus)
{
    // As the program does: the cards' live previews draw with the output windows' VideoView.
    OutputQml::registerTypes();
    QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vantelo/Control/window/ControlWindow.qml")));
    if (!component.isReady()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
        {{QStringLiteral("engine"), QVariant::fromValue<QObject *>(&engine)},
         {QStringLiteral("menuModel"), QVariant::fromValue<QObject *>(&menus)}})));
    if (!window)
        ADD_FAILURE() << component.errorString().toStdString();
    return window;
}

} // namespace ControlWindowLoader
