// A menu-style picker's face: a symbol, the chosen entry's title and a chevron; a click opens
// the picker's menu, which its owner places.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

AbstractButton {
    id: button

    property string symbol: ""
    property string help: ""

    focusPolicy: Qt.NoFocus
    implicitHeight: 26
    implicitWidth: 120
    leftPadding: 8
    rightPadding: 6

    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600

    contentItem: Item {
        implicitHeight: 18
        SymbolIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            symbol: button.symbol
            color: Theme.secondaryText
        }
        Text {
            objectName: "pickerText"
            anchors.left: icon.right
            anchors.leftMargin: 6
            anchors.right: chevron.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            elide: Text.ElideRight
            font.pixelSize: Theme.calloutSize
            color: Theme.text
        }
        SymbolIcon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            symbol: "chevron.down"
            color: Theme.secondaryText
        }
    }
    background: Rectangle {
        radius: 6
        color: button.down ? Theme.controlHover : Theme.controlBackground
    }
}
