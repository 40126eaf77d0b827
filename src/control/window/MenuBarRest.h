// Brings a menu bar back to rest once none of its menus is open. Qt Quick's MenuBar stays in its
// "menus open" mode when a menu closes while the pointer is on that menu's title (Esc, an entry
// chosen with the keys): it then opens a menu at every title the pointer passes and takes the
// next click on a title for a close. The bar's own Up key ends that mode, and does nothing to a
// bar at rest, so the bar is sent that key; the title that it gives the focus to hands the focus
// back to where it was.
#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class MenuBarRest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void settle(QQuickItem *bar);
};
