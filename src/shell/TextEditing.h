// Which text field of the program's Qt Quick windows the operator is editing. A menu takes the
// keyboard focus while it is open; the field it was opened over still counts as the edited one,
// so that the Playback menu's Undo reaches the typing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

class TextEditing : public QObject {
    Q_OBJECT

public:
    // Follows the application's focus from now on.
    explicit TextEditing(QObject *parent = nullptr);

    // A single- or multi-line text input of Qt Quick (TextField and TextArea included).
    static bool isTextItem(const QObject *object);
    // Inside a popup: a sheet, dialog or menu of its window.
    static bool isInPopup(const QQuickItem *item);
    // Takes the keyboard focus away from the field, which ends its editing; a field inside a
    // sheet leaves the focus with the sheet.
    static void endEditing(QQuickItem *item);
    // Whether the text has typing to undo.
    static bool canUndo(const QObject *item);

    // The text item being edited, or null.
    QQuickItem *item() const { return m_item; }
    // The edited text has typing to undo.
    bool isEditingText() const;
    // Undoes or redoes typing in the edited text.
    void undo(bool redo);

    // Told by the menu bar while one of its menus is open.
    void setMenuOpen(bool open) { m_menuOpen = open; }

private:
    void focusMoved(QObject *object);

    QPointer<QQuickItem> m_item;
    bool m_menuOpen = false;
};
