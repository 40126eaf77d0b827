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

    focusPolicy: Qt.NoFocus
    implicitHeight: 30
    leftPadding: 7
    rightPadding: 7

    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600

    // Its natural width holds the whole label; made narrower, the label ends in an ellipsis.
    implicitWidth: leftPadding + rightPadding + (icon.visible ? icon.width : 0)
                   + (icon.visible && title.visible ? 6 : 0) + (title.visible ? title.implicitWidth : 0)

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
        Text {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            x: icon.visible ? icon.width + 6 : 0
            width: Math.max(0, parent.width - x)
            text: button.label
            visible: button.label.length > 0
            elide: Text.ElideRight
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
