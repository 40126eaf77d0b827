// A transport button: a symbol at 18 in a 38 by 38 area that is clickable as a whole.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

AbstractButton {
    id: button

    property string symbol: ""
    property string help: ""

    focusPolicy: Qt.NoFocus
    implicitWidth: 38
    implicitHeight: 38

    Accessible.name: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600
    // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
    ToolTip.onTextChanged: if (hovered && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 20
            height: 20
            symbol: button.symbol
            color: button.down ? Theme.secondaryText : Theme.text
        }
    }
    background: Rectangle {
        radius: 8
        color: button.hovered ? Theme.controlBackground : "transparent"
    }
}
