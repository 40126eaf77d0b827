/*
 * Presses Up on the bar, then gives the focus back to whichever item held it if the key moved it.
 */
#include "MenuBarRest.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>

void MenuBarRest::settle(QQuickItem *bar)
{
    if (!bar || !bar->window())
        return;
    QQuickWindow *window = bar->window();
    // A QPointer, so an item deleted meanwhile reads as null, not dangling.
    const QPointer<QQuickItem> focused = window->activeFocusItem();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &up);
    if (focused && window->activeFocusItem() != focused)
        focused->forceActiveFocus();
}
