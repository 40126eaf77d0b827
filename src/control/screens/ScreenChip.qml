// One output of the playlist's screens row: on while the playlist plays there; a click anywhere
// on it switches it.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

AbstractButton {
    id: chip

    required property QtObject engine
    // An OutputTarget as the engine publishes it.
    required property var target

    readonly property bool on: CardLogic.playsOn(engine.playlistScreens, target)

    objectName: "screenChip:" + target.id
    focusPolicy: Qt.NoFocus
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    ToolTip.visible: hovered
    readonly property string help: on ? "Playing on " + target.shortTitle + " \u2014 click to remove"
                                      : "Also play on " + target.shortTitle
    ToolTip.text: help
    ToolTip.delay: 600
    // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
    ToolTip.onTextChanged: if (hovered && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)

    contentItem: Row {
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            symbol: chip.on ? "checkmark.circle.fill" : "circle"
            color: chip.on ? Theme.text : Theme.secondaryText
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "chipTitle"
                textFormat: Text.PlainText
                text: chip.target.isMain ? "This Computer" : chip.target.shortTitle
                font.pixelSize: Theme.calloutSize
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "chipSubtitle"
                textFormat: Text.PlainText
                text: chip.target.isMain ? "full screen here" : chip.target.name
                elide: Text.ElideRight
                width: Math.min(implicitWidth, 160)
                font.pixelSize: Theme.captionSize - 1
                color: Theme.secondaryText
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: chip.on ? Qt.rgba(Theme.playlistColor.r, Theme.playlistColor.g, Theme.playlistColor.b, 0.45)
                       : Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(Theme.playlistColor.r, Theme.playlistColor.g, Theme.playlistColor.b, chip.on ? 0.9 : 0.25)
    }
    onClicked: engine.togglePlaylistScreen(target)
}
