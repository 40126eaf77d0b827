// A menu drawn from a list of entries as CardLogic gives them (text, action, divider, checked,
// destructive): dividers become separators, entries without an action plain lines. Choosing an
// entry closes the menu and emits `chosen` with it; the items follow the list.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

FittedMenu {
    id: menu

    property var entries: []
    // The list changed while the menu stood: it is rebuilt once the menu has closed.
    property bool stale: false
    signal chosen(var entry)

    // A choice usually changes the list (the card follows the engine). Rebuilt at once, the
    // list would take the chosen item out of the standing menu before the menu hears of the
    // choice, and the menu would stay open at the control's new place: so an open menu keeps its
    // items until it has closed, and a choice closes it before it is acted on.
    onEntriesChanged: visible ? stale = true : rebuild()
    onClosed: if (stale) rebuild()
    Component.onCompleted: rebuild()

    function rebuild() {
        stale = false
        // A taken item stays where the list put it until it is deleted: hidden at once.
        while (count > 0) {
            const old = takeItem(0)
            old.visible = false
            old.destroy()
        }
        // Owned by the menu: items the JavaScript heap owned could be freed under it.
        for (const entry of entries || []) {
            addItem(entry.divider ? separatorItem.createObject(menu.contentItem)
                                  : entryItem.createObject(menu.contentItem, { entry: entry }))
        }
    }

    function choose(entry) {
        close()
        chosen(entry)
    }

    Component {
        id: separatorItem
        MenuSeparator {}
    }
    Component {
        id: entryItem
        CheckMenuItem {
            property var entry
            text: entry.text
            marked: entry.checked
            destructive: !!entry.destructive
            enabled: entry.action.length > 0
            onTriggered: menu.choose(entry)
        }
    }
}
