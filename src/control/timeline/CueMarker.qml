// One cue on the timeline: a line in its light's colour over the thumbnails and a chip with the
// light's name below it. Dragging it 2 pt or more moves the cue once, at the release; a right
// click opens the timeline's cue menu.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Item {
    id: marker

    required property var cue
    required property Item timeline

    readonly property QtObject engine: timeline.engine
    readonly property bool dragging: timeline.dragCue !== "" && timeline.dragCue === cue.id
    readonly property real time: dragging ? timeline.dragTime : cue.time
    readonly property int button: LightPalette.keptButton(cue.button)
    readonly property color colour: LightPalette.color(cue.button)
    readonly property string name: engine.lightButtons[button - 1]
    readonly property string help: name + " \u00b7 " + TimeFormat.precise(cue.time)
                                   + " \u2014 drag to move, right-click for options"

    // Where the press began, in the timeline's coordinates, and whether it became a drag.
    property point pressPoint
    property bool moved: false

    objectName: "cueMarker"
    width: Math.max(14, chip.width)
    height: timeline.stripH + 2 + chip.height
    x: timeline.xOf(time) - timeline.scrollX - width / 2
    y: timeline.rulerH + (timeline.stripH + 20) / 2 - height / 2
    // Markers scrolled out of the window are not drawn.
    visible: x + width >= 0 && x <= timeline.width

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: marker.dragging ? 3 : 2
        height: marker.timeline.stripH
        color: marker.colour
    }
    Rectangle {
        id: chip
        objectName: "cueChip"
        anchors.horizontalCenter: parent.horizontalCenter
        y: marker.timeline.stripH + 2
        width: chipText.implicitWidth + 10
        height: chipText.implicitHeight + 4
        radius: 4
        color: marker.colour
        Text {
            id: chipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: marker.dragging ? TimeFormat.precise(marker.timeline.dragTime) : marker.name
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: "black"
        }
    }

    // The grab areas: the line within 7 pt either side, and the chip.
    Grab {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 14
        height: marker.timeline.stripH
    }
    Grab {
        anchors.fill: chip
    }

    component Grab: MouseArea {
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        preventStealing: true

        ToolTip.visible: containsMouse && !pressed
        ToolTip.text: marker.help
        ToolTip.delay: 600

        function timelinePoint(mouse) { return mapToItem(marker.timeline, mouse.x, mouse.y) }

        onPressed: mouse => {
            if (mouse.button === Qt.RightButton) {
                marker.timeline.openCueMenu(marker.cue, this, mouse.x, mouse.y)
                return
            }
            marker.pressPoint = timelinePoint(mouse)
            marker.moved = false
        }
        onPositionChanged: mouse => {
            if (!(pressedButtons & Qt.LeftButton))
                return
            const p = timelinePoint(mouse)
            if (!marker.moved && Math.hypot(p.x - marker.pressPoint.x, p.y - marker.pressPoint.y) < 2)
                return
            marker.moved = true
            marker.timeline.dragTime = marker.timeline.timeAt(p.x)
            marker.timeline.dragCue = marker.cue.id
        }
        onReleased: mouse => {
            if (mouse.button !== Qt.LeftButton || !marker.moved)
                return
            const id = marker.cue.id
            const seconds = marker.timeline.timeAt(timelinePoint(mouse).x)
            const timeline = marker.timeline
            marker.moved = false
            timeline.dragCue = ""
            // Last: the new cue list rebuilds the markers, this one included.
            timeline.engine.moveCue(id, seconds)
        }
        onCanceled: {
            marker.moved = false
            marker.timeline.dragCue = ""
        }
    }
}
