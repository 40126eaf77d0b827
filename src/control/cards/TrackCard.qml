// The tile of one video: its live picture with the output badge, its name, length and place,
// mute, volume and remove, the aspect warning, and by mode the playlist item row or the monitor
// and scaling row. In a playlist a click plays the item and a drop of another card's identity
// moves that card here. The card finds everything through its track object; its only own state
// is the drop highlight.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../common/DragText.js" as DragText
import Vantelo.Control

Rectangle {
    id: card

    required property QtObject engine
    required property QtObject track
    // The track's place in the engine's list, from the list's model.
    required property int position

    property bool dropHover: false

    readonly property bool isPlaylist: engine.isPlaylist
    readonly property bool simpleShow: !isPlaylist && engine.simpleMode
    readonly property bool advancedShow: !isPlaylist && !engine.simpleMode
    // A removed video is freed while its card may still stand until the view's next layout: the
    // card then reads nothing of it (a binding that reads a freed video logs a TypeError).
    readonly property bool shown: !!track && track.resolved !== undefined && track.resolved !== null
    readonly property string info: track ? CardLogic.info(track.duration, track.resolved, track.hasTarget, track.targetName) : ""
    readonly property string aspectWarning: track ? CardLogic.aspectWarning(track.videoSize, track.resolved) : ""
    readonly property string badgeText: track ? CardLogic.badge(track.resolved, track.extraResolved.length, engine.screensLive) : ""
    readonly property var contextEntries: CardLogic.contextMenu(isPlaylist, engine.simpleMode, engine.targets)

    // Its drag image is moving: whatever holds the card raises it above the others meanwhile.
    readonly property bool dragging: ghost.Drag.active

    z: dragging ? 10 : 0
    implicitWidth: 300
    implicitHeight: content.implicitHeight + 24
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.05)
    border.width: 1
    border.color: shown ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35) : Qt.rgba(1, 1, 1, 0.06)

    // What a click on the picture does, by mode and state.
    function clickPreview() {
        const decision = CardLogic.clickOnItem(isPlaylist, position, engine.playlistIndex, engine.isPlaying,
                                               engine.screensLive)
        if (decision.action === "play")
            engine.play()
        else if (decision.action === "playItem")
            engine.playItem(position, decision.autoplay)
    }

    function removeTrack() {
        if (isPlaylist)
            engine.confirmRemove(track)
        else
            engine.removeTrack(track)
    }

    function act(entry) {
        switch (entry.action) {
        case "confirmRemove": engine.confirmRemove(track); break
        case "remove": engine.removeTrack(track); break
        case "unassign": engine.unassign(track); break
        case "assign": engine.assignTo(track, entry.target); break
        case "reveal": FileManager.reveal(track.url); break
        }
    }

    // A drop of another card's identity, as plain text; only in a playlist, only the first item.
    function dropIdentity(text) {
        if (!isPlaylist || text.length === 0)
            return false
        engine.moveTrack(text, track)
        return true
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 10

        Item {
            id: previewFrame
            objectName: "previewFrame"
            Layout.fillWidth: true
            // The frame is 16:9 of the card's width, so that cards of one grid row line up; the
            // picture keeps its output's shape inside it.
            Layout.preferredHeight: Math.max(120, Math.round(width * 9 / 16))

            readonly property real aspect: CardLogic.previewAspect(card.track?.resolved ?? null)

            Item {
                id: stack
                objectName: "previewStack"
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height * previewFrame.aspect)
                height: width / previewFrame.aspect

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "black"
                }

                PlayerPreview {
                    id: preview
                    objectName: "preview"
                    anchors.fill: parent
                    player: card.track?.player ?? null
                    scaling: card.track?.scaling ?? "fit"
                    opacity: !card.shown ? 0.35 : (card.engine.blackout ? 0.12 : 1.0)
                }

                Column {
                    objectName: "problemOverlay"
                    anchors.centerIn: parent
                    width: parent.width - 16
                    spacing: 6
                    visible: !!card.track && card.track.problem.length > 0
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 22
                        height: 22
                        symbol: "exclamationmark.triangle.fill"
                        color: Theme.orange
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: card.track?.problem ?? ""
                        wrapMode: Text.WordWrap
                        font.pixelSize: Theme.headlineSize
                        font.bold: true
                        color: Theme.orange
                    }
                }

                Rectangle {
                    objectName: "badge"
                    x: 8
                    y: 8
                    width: badgeLabel.implicitWidth + 18
                    height: badgeLabel.implicitHeight + 8
                    radius: height / 2
                    color: !card.shown ? Qt.rgba(0.2, 0.2, 0.2, 0.75) : (card.engine.screensLive ? Theme.red : Theme.accent)
                    Text {
                        id: badgeLabel
                        objectName: "badgeText"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: card.badgeText
                        font.pixelSize: Theme.captionSize
                        font.bold: true
                        color: card.shown ? "white" : Theme.secondaryText
                    }
                }

                // The 1 pt inner border; the rounded clip of the picture is left to the black
                // field under it, so a preview costs no offscreen layer.
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.1)
                }
            }

            MouseArea {
                id: previewMouse
                objectName: "previewMouse"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                drag.target: ghost
                drag.threshold: 6

                ToolTip.visible: card.isPlaylist && containsMouse && !drag.active
                ToolTip.text: "Click to play this video \u00b7 drag to change the order"
                ToolTip.delay: 600

                onPressed: (mouse) => {
                    ghost.x = mouse.x - ghost.width / 2
                    ghost.y = mouse.y - ghost.height / 2
                }
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton)
                        card.openContextMenu(mouse.x, mouse.y, previewMouse)
                    else
                        card.clickPreview()
                }
                onReleased: if (ghost.Drag.active) ghost.Drag.drop()
            }

            // What a drag carries and shows: the track's identity as plain text, under the file
            // name on an accent field.
            Rectangle {
                id: ghost
                objectName: "dragGhost"
                visible: Drag.active
                z: 100
                width: ghostLabel.implicitWidth + 16
                height: ghostLabel.implicitHeight + 16
                radius: 8
                color: Theme.accent
                Drag.active: previewMouse.drag.active
                Drag.dragType: Drag.Internal
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2
                Drag.keys: ["text/plain"]
                Drag.mimeData: ({ "text/plain": dragText })
        readonly property string dragText: card.track?.id ?? ""
                Text {
                    id: ghostLabel
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.track?.fileName ?? ""
                    font.pixelSize: Theme.bodySize
                    color: "white"
                }
            }
        }

        RowLayout {
            objectName: "nameRow"
            Layout.fillWidth: true
            spacing: 8

            Column {
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                Layout.alignment: Qt.AlignTop
                spacing: 2
                Text {
                    objectName: "fileName"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.track?.fileName ?? ""
                    elide: Text.ElideMiddle
                    font.pixelSize: Theme.headlineSize
                    font.bold: true
                    color: Theme.text
                }
                Text {
                    objectName: "infoText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.info
                    elide: Text.ElideRight
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondaryText
                }
            }
            Item { Layout.minimumWidth: 4 }
            MuteButton {
                objectName: "muteButton"
                Layout.alignment: Qt.AlignTop
                track: card.track
            }
            Slider {
                objectName: "volumeSlider"
                Layout.preferredWidth: 64
                Layout.alignment: Qt.AlignTop
                implicitHeight: 22
                from: 0
                to: 1
                value: card.track?.volume ?? 0
                enabled: !!card.track && !card.track.muted
                onMoved: card.track.volume = value
            }
            ToolButton {
                objectName: "removeButton"
                Layout.alignment: Qt.AlignTop
                visible: !card.simpleShow
                implicitWidth: 24
                implicitHeight: 22
                padding: 2
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: "Remove from session"
                Accessible.name: ToolTip.text
                ToolTip.delay: 600
                contentItem: SymbolIcon { symbol: "trash"; color: Theme.text; width: 16; height: 16 }
                background: null
                // The tooltip waiting for its delay goes with the click: it would open after the
                // card has left the window ("cannot find any window to open popup in").
                onClicked: {
                    ToolTip.hide()
                    card.removeTrack()
                }
            }
        }

        Row {
            objectName: "aspectWarning"
            Layout.fillWidth: true
            visible: card.aspectWarning.length > 0
            spacing: 5
            SymbolIcon {
                width: 14
                height: 14
                symbol: "aspectratio"
                color: Theme.orange
            }
            Text {
                width: parent.width - 19
                textFormat: Text.PlainText
                text: card.aspectWarning
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Theme.captionSize
                color: Theme.orange
            }
        }

        PlaylistItemRow {
            objectName: "playlistItemRow"
            Layout.fillWidth: true
            visible: card.isPlaylist
            engine: card.engine
            track: card.track
            position: card.position
        }

        TrackCardMonitorRow {
            objectName: "monitorRow"
            Layout.fillWidth: true
            visible: card.advancedShow
            engine: card.engine
            track: card.track
        }
    }

    // The context menu belongs to the whole card.
    MouseArea {
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => card.openContextMenu(mouse.x, mouse.y, card)
    }

    function openContextMenu(x, y, from) {
        if (contextEntries.length === 0)
            return
        const at = from.mapToItem(card, x, y)
        contextMenu.popup(card, at.x, at.y)
    }

    EntryMenu {
        id: contextMenu
        objectName: "contextMenu"
        entries: card.contextEntries
        onChosen: (entry) => card.act(entry)
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: card.dropHover = card.isPlaylist
        onExited: card.dropHover = false
        onDropped: (drop) => {
            card.dropHover = false
            if (card.dropIdentity(DragText.of(drop)))
                drop.accept(Qt.MoveAction)
        }
    }

    // The drop highlight, over everything.
    Rectangle {
        objectName: "dropHighlight"
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 3
        border.color: Theme.accent
        opacity: card.dropHover ? 1 : 0
    }
}
