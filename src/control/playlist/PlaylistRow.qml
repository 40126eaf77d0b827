// One video of the playlist in the compact list: its place, a small live picture, its name and
// problem, whether it is current, its length, mute and remove. A click plays it; dragging a row
// onto another moves it there. The only own state is the drop highlight.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../common/DragText.js" as DragText
import Vantelo.Control

Rectangle {
    id: row

    required property QtObject engine
    // A removed video may be freed before its row goes: the row then reads nothing of it.
    required property QtObject track
    // The track's place in the engine's list, from the list's model.
    required property int position

    property bool dropHover: false
    // The row is being dragged: its view raises it over the other rows.
    readonly property bool dragging: ghost.Drag.active

    readonly property int index: Math.max(0, position)
    readonly property bool current: index === engine.playlistIndex

    z: dragging ? 10 : 0
    implicitWidth: 600
    implicitHeight: layout.implicitHeight + 12
    radius: 8
    color: current ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18) : Qt.rgba(1, 1, 1, 0.04)

    function clickRow() {
        const decision = CardLogic.clickOnItem(true, row.position, engine.playlistIndex, engine.isPlaying,
                                               engine.screensLive)
        if (decision.action === "play")
            engine.play()
        else if (decision.action === "playItem")
            engine.playItem(row.position, decision.autoplay)
    }

    // The whole row takes clicks and drags; the two buttons take their own.
    MouseArea {
        id: rowMouse
        objectName: "rowMouse"
        anchors.fill: parent
        hoverEnabled: true
        drag.target: ghost
        drag.threshold: 6
        ToolTip.visible: containsMouse && !drag.active
        ToolTip.text: "Click to play \u00b7 drag to change the order"
        ToolTip.delay: 600
        onPressed: (mouse) => {
            ghost.x = mouse.x - ghost.width / 2
            ghost.y = mouse.y - ghost.height / 2
        }
        onClicked: row.clickRow()
        onReleased: if (ghost.Drag.active) ghost.Drag.drop()
    }

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        Rectangle {
            objectName: "positionBadge"
            implicitWidth: 28
            implicitHeight: 28
            radius: 14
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
        Rectangle {
            implicitWidth: 80
            implicitHeight: 45
            radius: 4
            color: "black"
            clip: true
            PlayerPreview {
                objectName: "preview"
                anchors.fill: parent
                player: row.track?.player ?? null
                scaling: "fill"
            }
            // The picture's corners rounded to 4: a frame in the row's own colour over the
            // window's, whose inner edge is the rounded outline (no offscreen layer).
            Rectangle {
                objectName: "previewCorners"
                anchors.fill: parent
                anchors.margins: -4
                radius: 8
                color: "transparent"
                border.width: 4
                border.color: Qt.tint(Theme.windowBackground, row.color)
            }
        }
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 60
            spacing: 2
            Text {
                objectName: "fileName"
                width: parent.width
                textFormat: Text.PlainText
                text: row.track?.fileName ?? ""
                elide: Text.ElideMiddle
                font.pixelSize: Theme.bodySize
                font.weight: row.current ? Font.DemiBold : Font.Normal
                color: Theme.text
            }
            Text {
                objectName: "problemText"
                width: parent.width
                visible: !!row.track && row.track.problem.length > 0
                textFormat: Text.PlainText
                text: row.track?.problem ?? ""
                elide: Text.ElideRight
                font.pixelSize: Theme.captionSize
                color: Theme.orange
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
        Text {
            objectName: "durationText"
            Layout.preferredWidth: 64
            horizontalAlignment: Text.AlignRight
            text: TimeFormat.string(row.track?.duration ?? 0)
            font.pixelSize: Theme.bodySize
            color: Theme.secondaryText
        }
        MuteButton {
            objectName: "muteButton"
            track: row.track
        }
        ToolButton {
            objectName: "removeButton"
            visible: row.engine.isPlaylist
            implicitWidth: 24
            implicitHeight: 22
            padding: 2
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: "Remove from playlist"
            Accessible.name: ToolTip.text
            ToolTip.delay: 600
            contentItem: SymbolIcon { symbol: "trash"; color: Theme.text; width: 16; height: 16 }
            background: null
            // The tooltip waiting for its delay goes with the click, not after the row.
            onClicked: {
                ToolTip.hide()
                row.engine.confirmRemove(row.track)
            }
        }
    }

    Rectangle {
        id: ghost
        objectName: "dragGhost"
        visible: Drag.active
        z: 100
        width: ghostLabel.implicitWidth + 12
        height: ghostLabel.implicitHeight + 12
        radius: 6
        color: Theme.accent
        Drag.active: rowMouse.drag.active
        Drag.dragType: Drag.Internal
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        Drag.keys: ["text/plain"]
        Drag.mimeData: ({ "text/plain": dragText })
        readonly property string dragText: row.track?.id ?? ""
        Text {
            id: ghostLabel
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: row.track?.fileName ?? ""
            font.pixelSize: Theme.bodySize
            color: "white"
        }
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: row.dropHover = true
        onExited: row.dropHover = false
        onDropped: (drop) => {
            row.dropHover = false
            const text = DragText.of(drop)
            if (text.length === 0)
                return
            row.engine.moveTrack(text, row.track)
            drop.accept(Qt.MoveAction)
        }
    }

    Rectangle {
        objectName: "dropHighlight"
        anchors.fill: parent
        radius: row.radius
        color: "transparent"
        border.width: 2
        border.color: Theme.accent
        opacity: row.dropHover ? 1 : 0
    }
}
