// A menu-style picker's face: a symbol, the chosen entry's title and a chevron; a click opens
// the picker's menu, which its owner places. A title cut short shows whole in the tooltip.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

AbstractButton {
    id: button

    property string symbol: ""
    property string help: ""
    // What the face shows in place of a title too long for it (a monitor's name without its
    // detail); empty to cut the title itself.
    property string shortText: ""
    // The picker's menu: the tooltip stays hidden while it is open, where it would cover the
    // menu's entries.
    property QtObject menu: null
    readonly property bool menuOpen: menu !== null && menu.visible

    focusPolicy: Qt.NoFocus
    implicitHeight: 26
    implicitWidth: 120
    leftPadding: 8
    rightPadding: 6

    readonly property bool truncated: title.fullText !== text || title.truncated
    ToolTip.visible: hovered && !menuOpen && ToolTip.text.length > 0
    ToolTip.text: truncated ? (help.length > 0 ? text + "\n" + help : text) : help
    ToolTip.delay: 600
    // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
    ToolTip.onTextChanged: if (hovered && !menuOpen && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)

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
        ElidedLabel {
            id: title
            objectName: "pickerText"
            anchors.left: icon.right
            anchors.leftMargin: 6
            anchors.right: chevron.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            fullText: button.shortText.length > 0 && whole.advanceWidth > width ? button.shortText : button.text

            TextMetrics {
                id: whole
                text: button.text
                font: title.font
            }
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
