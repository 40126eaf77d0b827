// A menu item with a check mark beside its text while `marked`; choosing it leaves the marking
// to whatever the item reflects. A `destructive` item is drawn in red; a text cut short by the
// menu's width shows whole in a tooltip.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

MenuItem {
    id: item

    property bool marked: false
    property bool destructive: false
    readonly property bool truncated: label.truncated

    ToolTip.visible: highlighted && label.truncated
    ToolTip.text: text
    ToolTip.delay: 600

    contentItem: Item {
        implicitWidth: 20 + label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, 18)

        SymbolIcon {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            symbol: "checkmark"
            color: item.highlighted ? item.palette.highlightedText : item.palette.text
            visible: item.marked
        }
        Text {
            id: label
            x: 20
            width: parent.width - x
            elide: Text.ElideRight
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font: item.font
            color: !item.enabled ? Theme.disabledText
                 : item.destructive ? Theme.red
                 : (item.highlighted ? item.palette.highlightedText : item.palette.text)
        }
    }
}
