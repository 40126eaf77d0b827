// A borderless toolbar button: a symbol, optionally a label, and a tooltip. `on` marks a toggle
// that is switched on; the button never takes the keyboard focus.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

ToolButton {
    id: button

    property string symbol: ""
    property string label: ""
    property string help: ""
    property bool on: false
    // The menu the button opens, if any: its tooltip stays hidden while that menu is open, where
    // it would cover the menu's entries.
    property QtObject menu: null
    readonly property bool menuOpen: menu !== null && menu.visible

    focusPolicy: Qt.NoFocus
    implicitHeight: 30
    leftPadding: 7
    rightPadding: 7

    // Screen readers read the label, or for a symbol alone its tooltip.
    Accessible.name: label.length > 0 ? label : help
    // A label cut short shows whole in the tooltip.
    readonly property bool truncated: title.truncated
    ToolTip.visible: hovered && !menuOpen && ToolTip.text.length > 0
    ToolTip.text: truncated ? (help.length > 0 ? label + "\n" + help : label) : help
    ToolTip.delay: 600
    // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
    ToolTip.onTextChanged: if (hovered && !menuOpen && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)

    // Its natural width holds the whole label; made narrower, the label ends in an ellipsis.
    implicitWidth: leftPadding + rightPadding + (icon.visible ? icon.width : 0)
                   + (icon.visible && title.visible ? 6 : 0) + (title.visible ? title.fullWidth : 0)

    contentItem: Item {
        implicitHeight: Math.max(icon.height, title.implicitHeight)

        SymbolIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            symbol: button.symbol
            color: button.on ? Theme.accent : (button.enabled ? Theme.text : Theme.disabledText)
            visible: button.symbol.length > 0
        }
        ElidedLabel {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            x: icon.visible ? icon.width + 6 : 0
            width: Math.max(0, parent.width - x)
            fullText: button.label
            visible: button.label.length > 0
            font.pixelSize: Theme.bodySize
            color: button.enabled ? Theme.text : Theme.disabledText
        }
    }

    background: Rectangle {
        radius: 6
        color: button.down ? Theme.controlHover
             : button.on ? Qt.rgba(0.04, 0.52, 1, 0.18)
             : button.hovered ? Theme.controlBackground : "transparent"
    }
}
