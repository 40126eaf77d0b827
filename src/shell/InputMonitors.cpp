/*
 * Watches the program's Qt Quick windows through two event monitors parented to this object. Key
 * events are described as a KeyPress plus a KeyContext built from the focus item, the window and
 * the engine; KeyboardMap decides, and either the map runs the decision on the engine or editing
 * is ended here. Left presses only end text editing when they land outside the edited field.
 */
#include "InputMonitors.h"

#include "KeyboardMap.h"
#include "LocalEventMonitor.h"
#include "PlayerEngine.h"
#include "TextEditing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

InputMonitors::InputMonitors(PlayerEngine &engine, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_keyMonitor(new LocalEventMonitor({QEvent::ShortcutOverride, QEvent::KeyPress},
                                         [this](QQuickWindow &window, QEvent &event) { return handleKey(window, event); },
                                         this)),
      m_clickMonitor(new LocalEventMonitor({QEvent::MouseButtonPress},
                                           [this](QQuickWindow &window, QEvent &event) { return handleClick(window, event); },
                                           this))
{
}

bool InputMonitors::handleKey(QQuickWindow &window, QEvent &event)
{
    auto &key = static_cast<QKeyEvent &>(event);
    QQuickItem *focus = window.activeFocusItem();
    const Qt::KeyboardModifiers modifiers = key.modifiers();

    KeyboardMap::KeyPress press;
    press.key = KeyboardMap::physicalKey(key.nativeScanCode(), key.key(), modifiers.testFlag(Qt::KeypadModifier));
    // Ctrl fills the map's command flag and Meta its control flag.
    press.command = modifiers.testFlag(Qt::ControlModifier);
    press.control = modifiers.testFlag(Qt::MetaModifier);
    press.shift = modifiers.testFlag(Qt::ShiftModifier);

    KeyboardMap::KeyContext context;
    context.textFocused = TextEditing::isTextItem(focus);
    context.textHasUndo = context.textFocused && TextEditing::canUndo(focus);
    // A focus item inside a popup, or a window whose sheetOpen property is true, counts as an open
    // sheet.
    context.sheetOpen = TextEditing::isInPopup(focus) || window.property("sheetOpen").toBool();
    context.isPlaylist = m_engine.isPlaylist();
    context.screensLive = m_engine.screensLive();
    context.usesMainScreen = m_engine.usesMainScreen();

    const KeyboardMap::Decision decision = KeyboardMap::decide(press, context);
    // Accepting the ShortcutOverride keeps menu shortcuts from taking the key. The action itself
    // runs only on the KeyPress that follows, so it runs once.
    if (event.type() == QEvent::ShortcutOverride) {
        // A key the map takes is no shortcut: so Escape in a field of a sheet ends the editing
        // before it can close the sheet.
        if (!decision.consumed())
            return false;
        event.accept();
        return true;
    }
    if (!decision.consumed())
        return false;
    // endEditing needs the focus item, which perform never receives, so it is carried out here.
    if (decision.action == KeyboardMap::Action::endEditing)
        TextEditing::endEditing(focus);
    else
        KeyboardMap::perform(decision, m_engine);
    return true;
}

bool InputMonitors::handleClick(QQuickWindow &window, QEvent &event)
{
    auto &mouse = static_cast<QMouseEvent &>(event);
    if (mouse.button() != Qt::LeftButton)
        return false;
    QQuickItem *focus = window.activeFocusItem();
    // The click's scene position is mapped into the focused item's own coordinates before the
    // contains test.
    if (TextEditing::isTextItem(focus) && !focus->contains(focus->mapFromScene(mouse.scenePosition())))
        TextEditing::endEditing(focus);
    return false;
}
