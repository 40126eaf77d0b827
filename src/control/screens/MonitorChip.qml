// One output in the monitor strip: its icon and short title, and the file shown there or
// "empty". Its tooltip is the output's detail line; it has no action.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Rectangle {
    id: chip

    // The OutputTarget this chip stands for, and the video shown there (none: null).
    required property var target
    property QtObject track: null
    readonly property string fileText: track ? track.fileName : "empty"
    readonly property string help: target.detail

    implicitWidth: Math.max(150, row.implicitWidth + 24)
    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: Qt.rgba(1, 1, 1, track ? 0.08 : 0.04)
    border.width: 1
    border.color: track ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) : Qt.rgba(1, 1, 1, 0.08)

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: chip.help
    ToolTip.delay: 600

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        SymbolIcon {
            objectName: "chipIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            symbol: chip.target.isPreview ? "macwindow" : "display"
            color: chip.track ? Theme.accent : Theme.secondaryText
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Text {
                objectName: "chipTitle"
                textFormat: Text.PlainText
                text: chip.target.shortTitle
                font.pixelSize: Theme.calloutSize
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "chipFile"
                // Long names give way in the middle, keeping the extension.
                width: Math.min(implicitWidth, 220)
                textFormat: Text.PlainText
                text: chip.fileText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
        }
    }
}
