// The transport bar along the bottom of the detail column: the times (and, in an advanced show,
// the cue and timeline tools), the scrubbing area, and the status line with the transport and
// output controls. It keeps no state: every control reads and calls the engine.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Rectangle {
    id: bar

    required property QtObject engine
    readonly property bool advanced: !engine.simpleMode && !engine.isPlaylist

    implicitHeight: rows.implicitHeight + 28
    color: Theme.barBackground

    function trackTitle(track) {
        if (!track || !track.resolved)
            return ""
        return track.resolved.shortTitle + " \u00b7 " + track.fileName
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.divider
    }

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 12

        // Row 1: the times, and the cue and timeline tools of the advanced show.
        RowLayout {
            objectName: "toolsRow"
            Layout.fillWidth: true
            spacing: 10

            Text {
                objectName: "currentTimeText"
                text: TimeFormat.precise(bar.engine.currentTime)
                font.pixelSize: Theme.calloutSize
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "durationText"
                text: "/ " + TimeFormat.string(bar.engine.duration)
                font.pixelSize: Theme.calloutSize
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }

            ToolbarButton {
                id: addCueButton
                objectName: "addCueButton"
                visible: bar.advanced
                symbol: "flag"
                label: "Add Cue at Playhead"
                enabled: bar.engine.duration > 0
                onClicked: addCueMenu.open()

                // Sixteen entries: opened above the button (the bar sits at the window's bottom),
                // kept inside the window and scrolled there when the window is too low for them.
                Menu {
                    id: addCueMenu
                    objectName: "addCueMenu"
                    y: -implicitHeight - 4
                    margins: 8
                    Instantiator {
                        model: 16
                        delegate: MenuItem {
                            required property int index
                            implicitHeight: 26
                            text: (index + 1) + " \u00b7 " + bar.engine.lightButtons[index]
                            onTriggered: bar.engine.addCueAtPlayhead(index + 1)
                        }
                        onObjectAdded: (index, object) => addCueMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => addCueMenu.removeItem(object)
                    }
                }
            }
            Rectangle {
                visible: bar.advanced
                implicitWidth: 1
                implicitHeight: 16
                color: Theme.divider
            }
            ToolbarButton {
                id: filmstripPicker
                objectName: "filmstripPicker"
                visible: bar.advanced
                // 230 wide; in the narrowest window it gives way, so that the row still fits.
                Layout.fillWidth: true
                Layout.preferredWidth: 230
                Layout.maximumWidth: 230
                Layout.minimumWidth: 110
                symbol: "film"
                label: bar.trackTitle(bar.engine.filmstripTrack)
                help: "Which video the timeline thumbnails come from"
                onClicked: filmstripMenu.open()

                // As wide as its longest entry (within reason); longer ones end in an ellipsis.
                Menu {
                    id: filmstripMenu
                    objectName: "filmstripMenu"
                    y: -implicitHeight - 4
                    margins: 8
                    width: Math.min(Math.max(filmstripPicker.width, widestEntry + leftPadding + rightPadding), 460)

                    property real widestEntry: 0
                    // The entries exist only while the menu is open: a session can hold thousands
                    // of videos, and an entry per video would be made again at every change.
                    property bool filled: false
                    onAboutToShow: {
                        filled = true
                        let widest = 0
                        for (let i = 0; i < count; ++i)
                            widest = Math.max(widest, itemAt(i).implicitWidth)
                        widestEntry = widest
                    }
                    onClosed: filled = false
                    Instantiator {
                        active: filmstripMenu.filled
                        model: bar.engine.tracks
                        delegate: CheckMenuItem {
                            required property QtObject track
                            text: bar.trackTitle(track)
                            // Only videos that are shown somewhere can give thumbnails.
                            visible: !!track.resolved
                            height: visible ? implicitHeight : 0
                            marked: !!bar.engine.filmstripTrack && bar.engine.filmstripTrack.id === track.id
                            onTriggered: bar.engine.filmstripTrackID = track.id
                        }
                        onObjectAdded: (index, object) => filmstripMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => filmstripMenu.removeItem(object)
                    }
                }
            }
            Rectangle {
                visible: bar.advanced
                implicitWidth: 1
                implicitHeight: 16
                color: Theme.divider
            }
            ToolbarButton {
                objectName: "zoomOutButton"
                visible: bar.advanced
                symbol: "minus.magnifyingglass"
                help: "Zoom out (\u2212)"
                onClicked: bar.engine.timelineZoom = Math.max(bar.engine.timelineZoom / 1.5, 1)
            }
            Slider {
                objectName: "zoomSlider"
                visible: bar.advanced
                Layout.fillWidth: true
                Layout.preferredWidth: 110
                Layout.maximumWidth: 110
                Layout.minimumWidth: 60
                focusPolicy: Qt.NoFocus
                from: 1
                to: 30
                value: bar.engine.timelineZoom
                onMoved: bar.engine.timelineZoom = value
            }
            ToolbarButton {
                objectName: "zoomInButton"
                visible: bar.advanced
                symbol: "plus.magnifyingglass"
                help: "Zoom in (+)"
                onClicked: bar.engine.timelineZoom = Math.min(bar.engine.timelineZoom * 1.5, 30)
            }
        }

        // Row 2: the scrubbing area: the timeline in an advanced show, the seek bar otherwise.
        // Each starts with empty drag state whenever it is shown again.
        Loader {
            Layout.fillWidth: true
            sourceComponent: bar.advanced ? timelineComponent : seekBarComponent
        }
        Component {
            id: seekBarComponent
            SimpleSeekBar {
                objectName: "seekBar"
                engine: bar.engine
            }
        }
        Component {
            id: timelineComponent
            TimelineView {
                objectName: "timeline"
                engine: bar.engine
            }
        }

        // Row 3: loop and status on the left, the transport in the middle, outputs on the right.
        // Where everything goes depends on the bar's width alone, never on a label, so that no
        // button moves under the pointer when Go Live turns into Release Screens: the output
        // buttons keep the width of their longest label, and the transport group is centred
        // when the output group fits beside it and moved left just enough otherwise. The status
        // line takes the room left of the transport; where that is too small for a sentence it
        // runs along a line of its own above the controls. In a bar too narrow for the output
        // group beside the transport, the output group joins the status line.
        Item {
            id: controlsRow
            objectName: "controlsRow"
            Layout.fillWidth: true
            implicitHeight: (statusInRow ? 0 : topLineHeight + 8) + controlsHeight

            readonly property real gap: 18
            readonly property real controlsHeight: Math.max(centreGroup.implicitHeight, oneRow ? outputGroup.implicitHeight : 0)
            // The output group with every label at its longest.
            readonly property real longestOutputs: liveButton.longestWidth + blackoutButton.longestWidth + fadeButton.width
                                                   + 2 * outputGroup.spacing
            readonly property bool oneRow: width >= loopButton.width + gap + centreGroup.implicitWidth + gap + longestOutputs
            readonly property real centreX: Math.max(loopButton.width + gap,
                                                     oneRow ? Math.min((width - centreGroup.implicitWidth) / 2,
                                                                       width - longestOutputs - gap - centreGroup.implicitWidth)
                                                            : (width - centreGroup.implicitWidth) / 2)
            readonly property real inlineStatusWidth: centreX - gap - loopButton.width - 14
            readonly property bool statusInRow: oneRow && inlineStatusWidth >= 240
            // Beside the output group the status line may take two lines.
            readonly property real topLineHeight: oneRow ? statusMetrics.height
                                                         : Math.max(2 * statusMetrics.height, outputGroup.implicitHeight)
            // The vertical middle of the controls' line.
            readonly property real controlsMiddle: height - controlsHeight / 2

            Text {
                id: statusText
                objectName: "statusText"
                x: controlsRow.statusInRow ? loopButton.width + 14 : 0
                y: controlsRow.statusInRow ? controlsRow.controlsMiddle - height / 2 : (controlsRow.topLineHeight - height) / 2
                width: controlsRow.statusInRow ? controlsRow.inlineStatusWidth
                     : controlsRow.oneRow ? controlsRow.width
                     : controlsRow.width - outputGroup.width - controlsRow.gap
                text: bar.engine.message
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                // Above the controls as many lines as the line holds, so that the bar's height
                // never follows the message.
                maximumLineCount: controlsRow.statusInRow ? 3 : controlsRow.oneRow ? 1 : 2
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
            FontMetrics {
                id: statusMetrics
                font: statusText.font
            }

            ToggleIcon {
                id: loopButton
                objectName: "loopButton"
                y: controlsRow.controlsMiddle - height / 2
                on: bar.engine.loop
                symbol: "repeat"
                help: "Loop (Ctrl+L)"
                onClicked: bar.engine.loop = !bar.engine.loop
            }

            RowLayout {
                id: centreGroup
                objectName: "centreGroup"
                x: controlsRow.centreX
                y: controlsRow.controlsMiddle - height / 2
                spacing: 18

                TransportIcon {
                    objectName: "goToStartButton"
                    symbol: "backward.end.fill"
                    help: "Go to start"
                    onClicked: bar.engine.seekTo(0)
                }
                TransportIcon {
                    objectName: "backButton"
                    symbol: "gobackward.5"
                    help: "Back 5 s (\u2190)"
                    onClicked: bar.engine.seekTo(bar.engine.currentTime - 5)
                }
                AbstractButton {
                    id: playButton
                    objectName: "playPauseButton"
                    property string help: "Play / Pause (Space)"
                    focusPolicy: Qt.NoFocus
                    implicitWidth: 56
                    implicitHeight: 56
                    ToolTip.visible: hovered
                    ToolTip.text: help
                    ToolTip.delay: 600
                    onClicked: bar.engine.togglePlay()

                    background: Item {
                        // The accent-coloured glow under the circle.
                        Rectangle {
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: 2
                            width: parent.width + 8
                            height: parent.height + 8
                            radius: width / 2
                            color: Theme.accent
                            opacity: 0.18
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: playButton.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                        }
                    }
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            anchors.horizontalCenterOffset: bar.engine.isPlaying ? 0 : 2
                            width: 24
                            height: 24
                            symbol: bar.engine.isPlaying ? "pause.fill" : "play.fill"
                            color: "white"
                        }
                    }
                }
                TransportIcon {
                    objectName: "forwardButton"
                    symbol: "goforward.5"
                    help: "Forward 5 s (\u2192)"
                    onClicked: bar.engine.seekTo(bar.engine.currentTime + 5)
                }
                TransportIcon {
                    objectName: "stopButton"
                    symbol: "stop.fill"
                    help: "Stop and return to start (Ctrl+.)"
                    onClicked: bar.engine.stop()
                }
            }

            RowLayout {
                id: outputGroup
                objectName: "outputGroup"
                anchors.right: parent.right
                y: controlsRow.oneRow ? controlsRow.controlsMiddle - height / 2 : (controlsRow.topLineHeight - height) / 2
                spacing: 10

                BarButton {
                    id: liveButton
                    objectName: "liveButton"
                    // Beside the transport its width never changes; on a line of its own it may.
                    longestText: "Release Screens"
                    keepsWidth: controlsRow.oneRow
                    prominent: true
                    tint: bar.engine.screensLive ? Theme.red : Theme.green
                    symbol: bar.engine.screensLive ? "rectangle.on.rectangle.slash" : "dot.radiowaves.left.and.right"
                    text: bar.engine.screensLive ? "Release Screens" : "Go Live"
                    help: bar.engine.screensLive ? "Return monitors to the normal desktop (Ctrl+Return)"
                                                 : "Show videos on the monitors (Ctrl+Return)"
                    onClicked: bar.engine.screensLive = !bar.engine.screensLive
                }
                BarButton {
                    id: blackoutButton
                    objectName: "blackoutButton"
                    tint: bar.engine.blackout ? Theme.orange : "transparent"
                    symbol: bar.engine.blackout ? "moon.fill" : "moon"
                    text: bar.engine.blackout ? "Screens Blacked Out" : "Black Out"
                    longestText: "Screens Blacked Out"
                    keepsWidth: controlsRow.oneRow
                    help: "Black out all screens (B)"
                    onClicked: bar.engine.blackout = !bar.engine.blackout
                }
                BarButton {
                    id: fadeButton
                    objectName: "fadeButton"
                    implicitWidth: 112
                    symbol: "chevron.down"
                    text: bar.engine.fadeSeconds === 0 ? "Fade: Cut" : "Fade: " + FadeChoice.shortTitle(bar.engine.fadeSeconds)
                    help: "Fade time for Go Live, Release Screens and Black Out"
                    onClicked: fadeMenu.open()

                    // Opens above the button, which sits at the window's bottom edge.
                    Menu {
                        id: fadeMenu
                        objectName: "fadeMenu"
                        x: fadeButton.width - width
                        y: -implicitHeight - 4
                        Instantiator {
                            model: FadeChoice.all
                            delegate: CheckMenuItem {
                                required property real modelData
                                text: FadeChoice.title(modelData)
                                marked: bar.engine.fadeSeconds === modelData
                                onTriggered: bar.engine.fadeSeconds = modelData
                            }
                            onObjectAdded: (index, object) => fadeMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => fadeMenu.removeItem(object)
                        }
                    }
                }
            }
        }
    }
}
