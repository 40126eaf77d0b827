// A menu entry: its title, a check mark for toggles and choices, and its shortcut on the right.
// The entry keeps the state; the item only draws it and triggers it.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

MenuItem {
    id: item

    property QtObject entry: null

    text: entry ? entry.title : ""
    enabled: entry ? entry.enabled : false
    onTriggered: entry.trigger()

    // Disabled entries take the theme's dimmed colour itself: the palette's disabled group did
    // not reach the menus, whose disabled entries looked enabled.
    readonly property color shownColor: !enabled ? Theme.disabledText
                                      : (highlighted ? palette.highlightedText : palette.text)

    contentItem: Item {
        implicitWidth: 18 + title.implicitWidth + 28 + shortcutText.implicitWidth
        implicitHeight: Math.max(title.implicitHeight, 18)

        SymbolIcon {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            symbol: "checkmark"
            color: item.shownColor
            visible: item.entry !== null && item.entry.checkable && item.entry.checked
        }
        Text {
            id: title
            objectName: "menuEntryTitle"
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: item.text
            font: item.font
            color: item.shownColor
        }
        Text {
            id: shortcutText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.entry ? item.entry.shortcut : ""
            font: item.font
            color: !item.enabled ? Theme.disabledText
                 : item.highlighted ? item.palette.highlightedText : Theme.secondaryText
        }
    }
}
