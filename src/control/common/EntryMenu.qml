// A menu drawn from a list of entries as CardLogic gives them (text, action, divider, checked):
// dividers become separators, entries without an action plain lines. Choosing an entry emits
// `chosen` with it; the items are rebuilt whenever the list changes.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Menu {
    id: menu

    property var entries: []
    signal chosen(var entry)

    onEntriesChanged: rebuild()
    Component.onCompleted: rebuild()

    function rebuild() {
        while (count > 0)
            takeItem(0).destroy()
        // Owned by the menu: items the JavaScript heap owned could be freed under it.
        for (const entry of entries || []) {
            addItem(entry.divider ? separatorItem.createObject(menu.contentItem)
                                  : entryItem.createObject(menu.contentItem, { entry: entry }))
        }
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
            enabled: entry.action.length > 0
            onTriggered: menu.chosen(entry)
        }
    }
}
