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
                menu: addCueMenu
                onClicked: addCueMenu.open()

                // Sixteen entries: opened above the button (the bar sits at the window's bottom),
                // kept inside the window and scrolled there when the window is too low for them.
                FittedMenu {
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
                menu: filmstripMenu
                onClicked: filmstripMenu.open()

                // At least as wide as the picker.
                FittedMenu {
                    id: filmstripMenu
                    objectName: "filmstripMenu"
                    y: -implicitHeight - 4
                    margins: 8
                    width: Math.min(Math.max(filmstripPicker.width, implicitWidth,
                                             widestEntry + leftPadding + rightPadding), roomWidth)

                    // The entries exist only while the menu is open: a session can hold thousands
                    // of videos, and an entry per video would be made again at every change.
                    property bool filled: false
                    onAboutToShow: {
                        filled = true
                        fit() // now that the entries exist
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

        // Row 3: Loop on the left, the transport in the middle, the outputs on the right, and under
        // them the status line across the whole bar, on one line, cut with an ellipsis (its
        // tooltip shows it whole). The status line has a line of its own at every size: beside
        // Loop it got only what the transport and the outputs left over, a few words in the
        // default window, and less in a wider window than in a narrower one whenever the wider
        // one kept the longer labels. Where everything else stands depends on the bar's width
        // alone, never on a label, so that no button moves when Go Live turns into Release
        // Screens: the transport group is centred when the output group with its longest labels
        // fits beside it, and moved left just enough otherwise, never closer to Loop than the
        // gap. Go Live and Black Out keep their labels whenever these fit: where the longest
        // labels fit ("Release Screens", "Screens Blacked Out"), the buttons keep their width in
        // both states; where only the labels of the moment fit, the buttons are as wide as
        // those; only in a bar too narrow for them do the two show their symbols alone (their
        // labels become their tooltips).
        Item {
            id: controlsRow
            objectName: "controlsRow"
            Layout.fillWidth: true
            implicitHeight: controlsHeight + statusSpacing + statusText.height

            readonly property real gap: 18
            readonly property real statusSpacing: 6
            readonly property real controlsHeight: Math.max(centreGroup.implicitHeight, outputGroup.implicitHeight)
            // What the row needs left of the transport group.
            readonly property real leftNeeds: loopButton.width + gap
            readonly property real outputsSpacing: 2 * outputGroup.spacing + fadeButton.width
            // The output group with every label at its longest, and with the labels of the moment.
            readonly property real longestOutputs: liveButton.longestWidth + blackoutButton.longestWidth + outputsSpacing
            readonly property real labelledOutputs: liveButton.labelledWidth + blackoutButton.labelledWidth + outputsSpacing
            readonly property bool keepsLabelWidths: width >= leftNeeds + centreGroup.implicitWidth + gap + longestOutputs
            readonly property bool labelled: keepsLabelWidths
                                             || width >= leftNeeds + centreGroup.implicitWidth + gap + labelledOutputs
            readonly property real centreX: Math.max(leftNeeds,
                                                     Math.min((width - centreGroup.implicitWidth) / 2,
                                                              width - longestOutputs - gap - centreGroup.implicitWidth))
            // The vertical middle of the controls' line.
            readonly property real controlsMiddle: controlsHeight / 2

            Text {
                id: statusText
                objectName: "statusText"
                y: controlsRow.controlsHeight + controlsRow.statusSpacing
                width: controlsRow.width
                text: bar.engine.message
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText

                // A line cut short shows whole in a tooltip.
                HoverHandler { id: statusHover }
                ToolTip.visible: statusHover.hovered && truncated
                ToolTip.text: text
                ToolTip.delay: 600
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
                    Accessible.name: help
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
                y: controlsRow.controlsMiddle - height / 2
                spacing: 10

                BarButton {
                    id: liveButton
                    objectName: "liveButton"
                    // Labelled, its width never changes; its symbol alone is as wide in both states.
                    longestText: "Release Screens"
                    keepsWidth: controlsRow.keepsLabelWidths
                    iconOnly: !controlsRow.labelled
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
                    keepsWidth: controlsRow.keepsLabelWidths
                    iconOnly: !controlsRow.labelled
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
                    menu: fadeMenu
                    onClicked: fadeMenu.open()

                    // Opens above the button, which sits at the window's bottom edge.
                    FittedMenu {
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
