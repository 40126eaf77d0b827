// A small toggle button: its symbol in the accent colour on a tinted rounded field while on,
// in the secondary colour otherwise.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

AbstractButton {
    id: button

    property bool on: false
    property string symbol: ""
    property string help: ""

    focusPolicy: Qt.NoFocus
    implicitWidth: 32
    implicitHeight: 28

    Accessible.name: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600
    // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
    ToolTip.onTextChanged: if (hovered && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 16
            height: 16
            symbol: button.symbol
            color: button.on ? Theme.accent : Theme.secondaryText
        }
    }
    background: Rectangle {
        radius: 6
        color: button.on ? Qt.rgba(0.04, 0.52, 1, 0.18) : (button.hovered ? Theme.controlBackground : "transparent")
    }
}
