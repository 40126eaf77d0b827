// The plain seek bar of the simple show and the playlist. While paused the players follow the
// knob; while playing they jump once, when the knob is let go.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Item {
    id: seekBar

    required property QtObject engine
    // Transient drag state: the knob's position while it is held.
    property bool dragging: false
    property real dragValue: 0

    implicitHeight: slider.implicitHeight + 12

    Slider {
        id: slider
        objectName: "seekSlider"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        from: 0
        to: Math.max(seekBar.engine.duration, 0.1)
        enabled: seekBar.engine.duration > 0
        value: seekBar.dragging ? seekBar.dragValue : seekBar.engine.currentTime
        palette.dark: Theme.accent

        onPressedChanged: {
            if (pressed) {
                seekBar.dragValue = seekBar.engine.currentTime
                seekBar.dragging = true
            } else {
                seekBar.engine.seekTo(seekBar.dragValue)
                seekBar.dragging = false
            }
        }
        onMoved: {
            seekBar.dragValue = value
            if (!seekBar.engine.isPlaying)
                seekBar.engine.seekTo(value)
        }

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 6
            radius: 3
            color: Theme.controlBackground
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: slider.enabled ? Theme.accent : Theme.controlHover
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: 18
            implicitHeight: 18
            radius: 9
            color: slider.enabled ? (slider.pressed ? "#d8d8d8" : "white") : Theme.controlHover
        }
    }
}
