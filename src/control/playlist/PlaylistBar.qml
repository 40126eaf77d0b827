// The playlist's own transport: Previous, the current video's place and name, Next, big tiles
// or a compact list, and Auto-advance. P and N are the keyboard map's, not these buttons'.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Rectangle {
    id: bar

    required property QtObject engine

    readonly property int trackCount: engine.tracks.count
    readonly property bool nextEnabled: CardLogic.nextEnabled(engine.playlistIndex, trackCount, engine.loop)

    implicitHeight: layout.implicitHeight + 24
    radius: 12
    color: Qt.rgba(Theme.playlistColor.r, Theme.playlistColor.g, Theme.playlistColor.b, 0.14)

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 12
        spacing: 14

        BarButton {
            objectName: "previousButton"
            implicitHeight: 32
            symbol: "backward.fill"
            text: "Previous"
            help: "Previous video (P) \u2014 or back to the start of this one"
            onClicked: bar.engine.previousItem()
        }
        Column {
            Layout.minimumWidth: 180
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            spacing: 2
            Text {
                objectName: "positionText"
                text: "NOW " + (bar.engine.playlistIndex + 1) + " of " + bar.trackCount
                font.pixelSize: Theme.captionSize
                font.bold: true
                color: Theme.secondaryText
            }
            Text {
                objectName: "currentName"
                width: Math.max(180, Math.min(implicitWidth, bar.width / 3))
                textFormat: Text.PlainText
                text: bar.engine.currentPlaylistTrack ? bar.engine.currentPlaylistTrack.fileName : "\u2014"
                elide: Text.ElideMiddle
                font.pixelSize: Theme.headlineSize
                font.bold: true
                color: Theme.text
            }
        }
        BarButton {
            objectName: "nextButton"
            implicitHeight: 32
            symbol: "forward.fill"
            text: "Next"
            help: "Next video (N)"
            prominent: true
            tint: Theme.accent
            enabled: bar.nextEnabled
            opacity: enabled ? 1 : 0.45
            onClicked: bar.engine.nextItem()
        }
        Item { Layout.fillWidth: true }
        Row {
            objectName: "layoutPicker"
            spacing: 0
            ToolTip.visible: tilesButton.hovered || listButton.hovered
            ToolTip.text: "Big tiles or a compact list"
            ToolTip.delay: 600
            ToolbarButton {
                id: tilesButton
                objectName: "tilesButton"
                symbol: "square.grid.2x2"
                on: !bar.engine.playlistAsList
                onClicked: bar.engine.playlistAsList = false
            }
            ToolbarButton {
                id: listButton
                objectName: "listButton"
                symbol: "list.bullet"
                on: bar.engine.playlistAsList
                onClicked: bar.engine.playlistAsList = true
            }
        }
        CheckBox {
            objectName: "autoAdvanceToggle"
            text: "Auto-advance"
            focusPolicy: Qt.NoFocus
            checked: bar.engine.autoAdvance
            onToggled: bar.engine.autoAdvance = checked
            ToolTip.visible: hovered
            ToolTip.text: "When a video ends, start the next one automatically"
            ToolTip.delay: 600
        }
    }
}
