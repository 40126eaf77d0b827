// The playback bar over the output on this computer's own screen, where the control window is
// hidden behind the picture: play/pause, the time, a position slider, the length and a way back
// to the control window. It fades out (and the pointer with it) after a few still seconds and
// comes back when the mouse moves.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vantelo.Output

Item {
    id: controls

    // The engine: currentTime, duration, isPlaying, togglePlay(), seekTo(), screensLive.
    property QtObject engine: null

    property bool barVisible: true
    property bool dragging: false
    property real dragValue: 0
    property double lastMove: Date.now()
    // Seconds without mouse activity before the bar goes, checked every half second.
    property real idleSeconds: 3.0

    readonly property real shownTime: dragging ? dragValue : (engine ? engine.currentTime : 0)
    readonly property real length: engine ? engine.duration : 0

    function poke() {
        lastMove = Date.now()
        if (!barVisible)
            barVisible = true
    }

    // Every movement of the pointer over the window, also over the bar's controls.
    HoverHandler {
        onPointChanged: controls.poke()
    }

    // The pointer is hidden until the mouse moves again, as long as the bar is away. An item's
    // cursor (unlike a handler's) takes effect at once, without waiting for a movement.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: controls.barVisible ? Qt.ArrowCursor : Qt.BlankCursor
    }

    Timer {
        interval: 500
        repeat: true
        running: true
        onTriggered: {
            if (controls.barVisible && !controls.dragging
                    && Date.now() - controls.lastMove > controls.idleSeconds * 1000)
                controls.barVisible = false
        }
    }

    Rectangle {
        id: bar
        objectName: "bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 60
        anchors.rightMargin: 60
        anchors.bottomMargin: 40
        height: row.implicitHeight + 28
        radius: 16
        color: Qt.rgba(0.11, 0.11, 0.12, 0.78)
        border.color: Qt.rgba(1, 1, 1, 0.1)
        opacity: controls.barVisible ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: controls.barVisible ? 200 : 400
                easing.type: controls.barVisible ? Easing.InQuad : Easing.OutQuad
            }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            spacing: 16

            AbstractButton {
                id: playButton
                objectName: "playButton"
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                onClicked: {
                    if (controls.engine)
                        controls.engine.togglePlay()
                    controls.poke()
                }
                contentItem: Item {
                    readonly property bool playing: controls.engine ? controls.engine.isPlaying : false

                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        visible: parent.playing
                        Repeater {
                            model: 2
                            Rectangle { width: 7; height: 22; radius: 2; color: "white" }
                        }
                    }
                    Canvas {
                        anchors.centerIn: parent
                        width: 22
                        height: 24
                        visible: !parent.playing
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.fillStyle = "white"
                            ctx.beginPath()
                            ctx.moveTo(2, 0)
                            ctx.lineTo(22, 12)
                            ctx.lineTo(2, 24)
                            ctx.closePath()
                            ctx.fill()
                        }
                    }
                }
            }

            Text {
                objectName: "elapsed"
                Layout.minimumWidth: 70
                horizontalAlignment: Text.AlignRight
                text: TimeFormat.string(controls.shownTime)
                color: "white"
                font.family: "monospace"
                font.pixelSize: 15
                font.weight: Font.Medium
            }

            Slider {
                id: position
                objectName: "position"
                Layout.fillWidth: true
                from: 0
                to: Math.max(controls.length, 0.1)
                value: controls.shownTime

                onPressedChanged: {
                    if (!controls.engine)
                        return
                    if (pressed) {
                        controls.dragValue = controls.engine.currentTime
                        controls.dragging = true
                    } else {
                        // A playing video seeks once, on release.
                        controls.engine.seekTo(controls.dragValue)
                        controls.dragging = false
                    }
                    controls.poke()
                }
                onMoved: {
                    controls.dragValue = value
                    controls.poke()
                    // A paused video follows the slider live.
                    if (controls.engine && !controls.engine.isPlaying)
                        controls.engine.seekTo(value)
                }

                background: Rectangle {
                    x: position.leftPadding
                    y: position.topPadding + position.availableHeight / 2 - height / 2
                    width: position.availableWidth
                    height: 6
                    radius: 3
                    color: Qt.rgba(1, 1, 1, 0.25)
                    Rectangle {
                        width: position.visualPosition * parent.width
                        height: parent.height
                        radius: 3
                        color: "#0a84ff"
                    }
                }
                handle: Rectangle {
                    x: position.leftPadding + position.visualPosition * (position.availableWidth - width)
                    y: position.topPadding + position.availableHeight / 2 - height / 2
                    width: 24
                    height: 24
                    radius: 12
                    color: position.pressed ? "#e6e6e6" : "white"
                }
            }

            Text {
                objectName: "length"
                Layout.minimumWidth: 70
                horizontalAlignment: Text.AlignLeft
                text: TimeFormat.string(controls.length)
                color: "white"
                opacity: 0.75
                font.family: "monospace"
                font.pixelSize: 15
                font.weight: Font.Medium
            }

            AbstractButton {
                id: closeButton
                objectName: "closeButton"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Return to the control panel (Esc)")
                onClicked: {
                    if (controls.engine)
                        controls.engine.screensLive = false
                }
                contentItem: Canvas {
                    opacity: 0.85
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const r = Math.min(width, height) / 2
                        ctx.fillStyle = "white"
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                        ctx.fill()
                        ctx.strokeStyle = "#1c1c1e"
                        ctx.lineWidth = 2.5
                        ctx.lineCap = "round"
                        const d = r * 0.38
                        ctx.beginPath()
                        ctx.moveTo(width / 2 - d, height / 2 - d)
                        ctx.lineTo(width / 2 + d, height / 2 + d)
                        ctx.moveTo(width / 2 + d, height / 2 - d)
                        ctx.lineTo(width / 2 - d, height / 2 + d)
                        ctx.stroke()
                    }
                }
            }
        }
    }
}
