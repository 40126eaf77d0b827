// The zoomable time band of the advanced show: the ruler, the thumbnails, the light lane, the
// cue markers and the red playhead. A press anywhere outside the markers scrubs and seeks once,
// at the release; a marker drags its cue and opens its menu.
//
// The zoomed content is up to 30 times the band's width, so nothing here is that wide: the
// ruler, the thumbnails, the lane and the markers draw only the window that `scrollX` shows.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Item {
    id: view

    required property QtObject engine
    readonly property QtObject filmstrip: engine.filmstrip

    readonly property real rulerH: 18
    readonly property real stripH: 54
    readonly property real laneH: 30

    // Transient view state: the time under the pointer while a scrub runs (undefined
    // otherwise), the cue whose marker is dragged ("" when none) and its live time, and the
    // scroll position of the zoomed content.
    property var scrubTime: undefined
    property string dragCue: ""
    property real dragTime: 0
    property real scrollX: 0

    readonly property real zoom: engine.timelineZoom
    readonly property real duration: engine.duration
    readonly property real contentWidth: TimelineMath.contentWidth(width, zoom)
    readonly property real playheadTime: scrubTime !== undefined ? scrubTime : engine.currentTime
    // While playing zoomed in, the band re-centres on the playhead when its whole second
    // changes; and, since deep in a short show one second can be wider than half the band, also
    // when the playhead leaves the window.
    readonly property int playheadSecond: Math.trunc(engine.currentTime)

    implicitHeight: rulerH + stripH + laneH
    clip: true

    function xOf(seconds) { return TimelineMath.x(seconds, contentWidth, duration) }
    // The time under a point of this item (x measured from the band's left edge).
    function timeAt(localX) { return TimelineMath.time(localX + scrollX, contentWidth, duration) }
    // Reads the times themselves: in a change handler of the playhead another binding on it may
    // not have been updated yet.
    function centrePlayhead() {
        const seconds = scrubTime !== undefined ? scrubTime : engine.currentTime
        scrollX = TimelineMath.centredScroll(xOf(seconds), width, contentWidth)
    }
    function following() { return engine.isPlaying && zoom > 1.01 && dragCue === "" }

    function openCueMenu(cue, item, x, y) {
        cueMenu.cue = cue
        cueMenu.popup(item, x, y)
    }

    onContentWidthChanged: scrollX = TimelineMath.keptScroll(scrollX, width, contentWidth)
    // After the new width is laid out.
    onZoomChanged: Qt.callLater(centrePlayhead)
    onPlayheadSecondChanged: {
        if (following())
            centrePlayhead()
    }
    Connections {
        target: view.engine
        function onCurrentTimeChanged() {
            const x = view.xOf(view.engine.currentTime) - view.scrollX
            if ((x < 0 || x > view.width) && view.following())
                view.centrePlayhead()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    TimelineRuler {
        objectName: "timelineRuler"
        width: view.width
        height: view.rulerH
        duration: view.duration
        contentWidth: view.contentWidth
        contentX: view.scrollX
    }
    FilmstripRow {
        objectName: "filmstripRow"
        y: view.rulerH
        width: view.width
        height: view.stripH
        filmstrip: view.filmstrip
        stripWidth: TimelineMath.stripWidth(view.contentWidth, view.filmstrip ? view.filmstrip.duration : 0,
                                            view.duration)
        contentX: view.scrollX
    }
    LightLane {
        objectName: "lightLane"
        y: view.rulerH + view.stripH
        width: view.width
        height: view.laneH
        cues: view.engine.cues
        notes: view.engine.lightNotes
        duration: view.duration
        contentWidth: view.contentWidth
        contentX: view.scrollX
    }

    // Scrubbing: the playhead follows the pointer, the engine seeks once, at the release.
    MouseArea {
        id: scrubArea
        objectName: "scrubArea"
        anchors.fill: parent
        preventStealing: true

        onPressed: mouse => {
            view.forceActiveFocus() // ends text editing elsewhere in the window
            view.scrubTime = view.timeAt(mouse.x)
        }
        onPositionChanged: mouse => view.scrubTime = view.timeAt(mouse.x)
        onReleased: mouse => {
            const seconds = view.timeAt(mouse.x)
            view.scrubTime = undefined
            view.engine.seekTo(seconds)
        }
        onCanceled: view.scrubTime = undefined
        onWheel: wheel => {
            const delta = wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x
                        : wheel.angleDelta.x !== 0 ? wheel.angleDelta.x / 2 : wheel.angleDelta.y / 2
            view.scrollX = TimelineMath.keptScroll(view.scrollX - delta, view.width, view.contentWidth)
        }
    }

    // Every marker in the window, drawn by one item; a marker is no item of its own, since a show
    // can hold thousands of cues.
    CueMarkerLayer {
        id: markerLayer
        objectName: "cueMarkers"
        anchors.fill: parent
        engine: view.engine
        contentWidth: view.contentWidth
        contentX: view.scrollX
        rulerHeight: view.rulerH
        stripHeight: view.stripH
        dragCue: view.dragCue
        dragTime: view.dragTime
    }

    // The markers' one pointer area. A press off the markers goes on to the scrub below. A left
    // drag of 2 pt or more moves the cue once, at the release; a right press opens the cue menu.
    MouseArea {
        id: markerArea
        objectName: "cueMarkerArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        preventStealing: true

        // The marker under the hovering pointer ({} when none) and its tooltip; the cue a left
        // press grabbed ("" when none), where that press began and whether it became a drag.
        property var hovered: ({})
        readonly property string help: hovered.cue === undefined ? ""
            : hovered.name + " \u00b7 " + TimeFormat.precise(hovered.cue.time)
              + " \u2014 drag to move, right-click for options"
        property string grabbedCue: ""
        property point pressPoint
        property bool moved: false

        // A new marker or part of one under the pointer starts the tooltip's delay again.
        function hover() {
            const found = containsMouse ? markerLayer.markerAt(mouseX, mouseY) : ({})
            const wasShown = hovered.cue !== undefined
            const same = wasShown && found.cue !== undefined && found.cue.id === hovered.cue.id
                         && found.y === hovered.y && found.name === hovered.name
                         && found.cue.time === hovered.cue.time
            hovered = found
            if (same)
                return
            markerTip.ToolTip.visible = false
            markerTip.ToolTip.visible = found.cue !== undefined && !pressed
        }

        onContainsMouseChanged: hover()
        onPositionChanged: mouse => {
            if (!(pressedButtons & Qt.LeftButton) || grabbedCue === "") {
                hover()
                return
            }
            if (!moved && Math.hypot(mouse.x - pressPoint.x, mouse.y - pressPoint.y) < 2)
                return
            moved = true
            view.dragTime = view.timeAt(mouse.x)
            view.dragCue = grabbedCue
        }
        onPressed: mouse => {
            const found = markerLayer.markerAt(mouse.x, mouse.y)
            if (found.cue === undefined) {
                mouse.accepted = false
                return
            }
            markerTip.ToolTip.visible = false
            if (mouse.button === Qt.RightButton) {
                view.openCueMenu(found.cue, markerArea, mouse.x, mouse.y)
                return
            }
            grabbedCue = found.cue.id
            pressPoint = Qt.point(mouse.x, mouse.y)
            moved = false
        }
        onReleased: mouse => {
            const id = grabbedCue
            const wasMoved = moved
            grabbedCue = ""
            moved = false
            if (mouse.button === Qt.LeftButton && wasMoved && id !== "") {
                const seconds = view.timeAt(mouse.x)
                view.dragCue = ""
                view.engine.moveCue(id, seconds)
            }
            hover()
        }
        onCanceled: {
            grabbedCue = ""
            moved = false
            view.dragCue = ""
        }

        Connections {
            target: markerLayer
            function onLayoutInputChanged() {
                if (markerArea.containsMouse && !markerArea.pressed)
                    markerArea.hover()
            }
        }
    }

    // The tooltip's anchor: the hovered grab area, the line's strip or the chip.
    Item {
        id: markerTip
        objectName: "cueMarkerTip"
        x: markerArea.hovered.x !== undefined ? markerArea.hovered.x : 0
        y: markerArea.hovered.y !== undefined ? markerArea.hovered.y : 0
        width: markerArea.hovered.width !== undefined ? markerArea.hovered.width : 0
        height: markerArea.hovered.height !== undefined ? markerArea.hovered.height : 0
        ToolTip.text: markerArea.help
        ToolTip.delay: 600
    }

    Rectangle {
        objectName: "playhead"
        x: view.xOf(view.playheadTime) - view.scrollX - 1
        width: 2
        height: view.height
        color: "red"
    }

    ScrollBar {
        objectName: "timelineScrollBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        orientation: Qt.Horizontal
        policy: ScrollBar.AlwaysOn
        visible: view.zoom > 1.01
        size: view.width / view.contentWidth
        padding: 0
        // A thin indicator along the bottom edge, over the lane's last points only.
        contentItem: Rectangle {
            implicitHeight: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, parent && parent.pressed ? 0.7 : 0.45)
        }
        background: Item {}
        position: view.scrollX / view.contentWidth
        onPositionChanged: {
            if (active)
                view.scrollX = TimelineMath.keptScroll(position * view.contentWidth, view.width,
                                                           view.contentWidth)
        }
    }

    // The band's rounded corners: whatever runs to its edges (the playhead, a cue's span) is cut
    // there by four corner pieces in the bar's colour, which cost no offscreen layer as a mask
    // would. A piece is the part of an 8 pt square outside the quarter circle of the band's
    // outline: a frame's inner corner, clipped to the square.
    component Corner: Item {
        width: 8
        height: 8
        clip: true
        Rectangle {
            x: -8
            y: -8
            width: 32
            height: 32
            radius: 16
            color: "transparent"
            border.width: 8
            border.color: Theme.barBackground
        }
    }
    Corner { objectName: "timelineCorner" }
    Corner { x: view.width - width; rotation: 90 }
    Corner { x: view.width - width; y: view.height - height; rotation: 180 }
    Corner { y: view.height - height; rotation: 270 }

    // One menu for every marker, told which cue it is for as it opens.
    FittedMenu {
        id: cueMenu
        objectName: "cueMenu"

        property var cue: ({ id: "", time: 0, button: 1 })

        Instantiator {
            model: 16
            delegate: MenuItem {
                id: buttonItem
                required property int index
                text: (index + 1) + " \u00b7 " + view.engine.lightButtons[index]
                // The button's name as typed: no markup, no mnemonic.
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: buttonItem.text
                    font: buttonItem.font
                    elide: Text.ElideRight
                    color: buttonItem.highlighted ? buttonItem.palette.highlightedText : buttonItem.palette.text
                    leftPadding: buttonItem.indicator ? buttonItem.indicator.width : 0
                    verticalAlignment: Text.AlignVCenter
                }
                onTriggered: view.engine.setCueButton(cueMenu.cue.id, index + 1)
            }
            onObjectAdded: (index, object) => cueMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => cueMenu.removeItem(object)
        }
        MenuSeparator {}
        MenuItem {
            text: "Fire Now"
            onTriggered: view.engine.fireLight(cueMenu.cue.button)
        }
        MenuItem {
            text: "Go to 3 s Before"
            onTriggered: view.engine.seekTo(Math.max(0, cueMenu.cue.time - 3))
        }
        MenuSeparator {}
        MenuItem {
            id: deleteItem
            text: "Delete Cue"
            onTriggered: view.engine.deleteCue(cueMenu.cue.id)
            contentItem: Text {
                text: deleteItem.text
                font: deleteItem.font
                color: Theme.red
                leftPadding: deleteItem.indicator ? deleteItem.indicator.width : 0
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
