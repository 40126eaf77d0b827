/*
 * Follows the application's focus through focusObjectChanged and remembers the last focused Qt
 * Quick text item in a QPointer, so an item that is destroyed reads as null. While a menu is open,
 * focus moving to something that is not a text item keeps the remembered field, so undo and redo
 * still reach it.
 */
#include "TextEditing.h"

#include <QGuiApplication>
#include <QQuickItem>

TextEditing::TextEditing(QObject *parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &TextEditing::focusMoved);
    // Picks up a field that already had focus before this object existed.
    focusMoved(QGuiApplication::focusObject());
}

bool TextEditing::isTextItem(const QObject *object)
{
    // Matching by class name needs no Qt Quick private headers.
    return object && (object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit"));
}

bool TextEditing::isInPopup(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

void TextEditing::endEditing(QQuickItem *item)
{
    if (item)
        item->setFocus(false);
}

bool TextEditing::canUndo(const QObject *item)
{
    return item && item->property("canUndo").toBool();
}

bool TextEditing::isEditingText() const
{
    return m_item && m_item->hasFocus() && canUndo(m_item);
}

void TextEditing::undo(bool redo)
{
    if (m_item)
        QMetaObject::invokeMethod(m_item, redo ? "redo" : "undo");
}

void TextEditing::focusMoved(QObject *object)
{
    // A text item replaces the remembered one even while a menu is open.
    if (isTextItem(object)) {
        m_item = static_cast<QQuickItem *>(object);
        return;
    }
    if (m_menuOpen)
        return;
    m_item = nullptr;
}
