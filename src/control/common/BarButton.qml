// A bordered button of the transport bar with a symbol and a label. A `tint` colours it: the
// prominent kind is filled with the tint, the plain kind shows the tint on a tinted field.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

AbstractButton {
    id: button

    property string symbol: ""
    property string help: ""
    property color tint: "transparent"
    property bool prominent: false
    // The longest label the button can show, and whether it keeps the width of that label, so
    // that nothing beside it moves when the label changes. `iconOnly` leaves the label out (a
    // narrow bar); the tooltip then starts with it.
    property string longestText: text
    property bool keepsWidth: false
    property bool iconOnly: false
    readonly property real naturalWidth: contentItem.implicitWidth + leftPadding + rightPadding
    // Its width with the longest label shown, and with the label it has now, whether the label
    // is shown now or not.
    readonly property real longestWidth: Math.max(current.advanceWidth, longest.advanceWidth)
                                         + (symbol.length > 0 ? 21 : 0) + leftPadding + rightPadding
    readonly property real labelledWidth: current.advanceWidth + (symbol.length > 0 ? 21 : 0) + leftPadding + rightPadding
    readonly property bool tinted: tint.a > 0
    // The menu the button opens, if any: its tooltip stays hidden while that menu is open, where
    // it would cover the menu's entries.
    property QtObject menu: null
    readonly property bool menuOpen: menu !== null && menu.visible

    focusPolicy: Qt.NoFocus
    implicitHeight: 28
    implicitWidth: keepsWidth && !iconOnly ? longestWidth : naturalWidth
    leftPadding: 10
    rightPadding: 10

    Accessible.name: text
    ToolTip.visible: hovered && !menuOpen && ToolTip.text.length > 0
    ToolTip.text: iconOnly ? (help.length > 0 ? text + " \u2014 " + help : text) : help
    ToolTip.delay: 600
    // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
    ToolTip.onTextChanged: if (hovered && !menuOpen && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)

    readonly property color foreground: prominent ? "white" : (tinted ? tint : Theme.text)

    TextMetrics {
        id: longest
        text: button.longestText
        font: label.font
    }
    TextMetrics {
        id: current
        text: button.text
        font: label.font
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                symbol: button.symbol
                color: button.foreground
                visible: button.symbol.length > 0
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                visible: !button.iconOnly
                textFormat: Text.PlainText
                text: button.text
                font.pixelSize: Theme.bodySize
                font.weight: button.prominent ? Font.DemiBold : Font.Normal
                color: button.enabled ? button.foreground : Theme.disabledText
            }
        }
    }
    background: Rectangle {
        radius: 6
        color: button.prominent ? Qt.darker(button.tint, button.down ? 1.3 : 1.0)
             : button.tinted ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.down ? 0.35 : 0.22)
             : (button.down ? Theme.controlHover : Theme.controlBackground)
    }
}
