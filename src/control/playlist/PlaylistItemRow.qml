// Under a playlist card: the item's place, whether it is the current one (playing or next up),
// and "Play This", which starts it from its beginning.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

RowLayout {
    id: row

    required property QtObject engine
    required property QtObject track
    // The track's place in the engine's list.
    required property int position

    readonly property int index: Math.max(0, position)
    readonly property bool current: index === engine.playlistIndex

    spacing: 8

    Rectangle {
        objectName: "positionBadge"
        implicitWidth: 26
        implicitHeight: 26
        radius: 13
        color: row.current ? Theme.accent : Qt.rgba(1, 1, 1, 0.1)
        Text {
            objectName: "positionText"
            anchors.centerIn: parent
            text: row.index + 1
            font.pixelSize: Theme.calloutSize
            font.bold: true
            color: Theme.text
        }
    }
    Text {
        objectName: "stateText"
        visible: row.current
        text: row.engine.isPlaying ? "PLAYING" : "NEXT UP"
        font.pixelSize: Theme.captionSize
        font.bold: true
        color: Theme.accent
    }
    Item { Layout.fillWidth: true }
    Button {
        objectName: "playThisButton"
        focusPolicy: Qt.NoFocus
        implicitHeight: 26
        leftPadding: 8
        rightPadding: 10
        ToolTip.visible: hovered
        ToolTip.text: "Play this video from its start"
        ToolTip.delay: 600
        contentItem: Row {
            spacing: 5
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                symbol: "play.circle.fill"
                color: Theme.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Play This"
                font.pixelSize: Theme.calloutSize
                color: Theme.text
            }
        }
        background: Rectangle {
            radius: 6
            color: parent.down ? Theme.controlHover : Theme.controlBackground
        }
        onClicked: row.engine.playItem(row.index, true)
    }
}
