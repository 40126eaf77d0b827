// The toolbar's centre: the choice between a playlist and a show and, in a show, the Advanced
// button that switches between the simple and the advanced view. Every click goes to the engine.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Row {
    id: typeSwitch

    required property QtObject engine

    spacing: 10

    // One segment: its symbol and title, filled with its colour while selected.
    component Segment: AbstractButton {
        id: segment

        property string symbol: ""
        property color tint: Theme.showColor
        property bool selected: false
        property string help: ""

        focusPolicy: Qt.NoFocus
        leftPadding: 14
        rightPadding: 14
        topPadding: 5
        bottomPadding: 5
        ToolTip.visible: hovered && help.length > 0
        ToolTip.text: help
        ToolTip.delay: 600
        // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
        ToolTip.onTextChanged: if (hovered && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)

        contentItem: Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                symbol: segment.symbol
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: segment.text
                font.pixelSize: Theme.calloutSize
                font.weight: segment.selected ? Font.DemiBold : Font.Normal
                color: segment.selected ? "white" : Theme.secondaryText
            }
        }
        background: Rectangle {
            radius: 6
            color: segment.selected ? Qt.rgba(segment.tint.r, segment.tint.g, segment.tint.b, 0.55) : "transparent"
        }
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: segments.implicitWidth + 4
        height: segments.implicitHeight + 4
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.06)

        Row {
            id: segments
            x: 2
            y: 2
            spacing: 2

            Segment {
                objectName: "playlistSegment"
                text: "Playlist"
                symbol: "list.number"
                tint: Theme.playlistColor
                selected: typeSwitch.engine.isPlaylist
                help: "Playlist: videos play one after another on the chosen monitors"
                onClicked: typeSwitch.engine.switchTab(true)
            }
            Segment {
                objectName: "showSegment"
                text: "Show"
                symbol: "rectangle.3.group"
                tint: Theme.showColor
                selected: !typeSwitch.engine.isPlaylist
                help: "Show: every video on its own monitor, all in sync, with light cues"
                onClicked: typeSwitch.engine.switchTab(false)
            }
        }
    }

    AbstractButton {
        id: advanced
        objectName: "advancedButton"

        readonly property bool simple: typeSwitch.engine.simpleMode
        readonly property string help: simple ? "Advanced: monitors, light cues, timeline and presets"
                                               : "Back to the simple show view"

        anchors.verticalCenter: parent.verticalCenter
        visible: !typeSwitch.engine.isPlaylist
        focusPolicy: Qt.NoFocus
        text: "Advanced"
        leftPadding: 12
        rightPadding: 12
        topPadding: 5
        bottomPadding: 5
        ToolTip.visible: hovered
        ToolTip.text: help
        ToolTip.delay: 600
        // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
        ToolTip.onTextChanged: if (hovered && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)
        onClicked: typeSwitch.engine.simpleMode = !typeSwitch.engine.simpleMode

        contentItem: Row {
            spacing: 5
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                symbol: "slider.horizontal.3"
                color: advancedLabel.color
            }
            Text {
                id: advancedLabel
                anchors.verticalCenter: parent.verticalCenter
                text: advanced.text
                font.pixelSize: Theme.calloutSize
                font.weight: advanced.simple ? Font.Normal : Font.DemiBold
                color: advanced.simple ? Theme.secondaryText : "white"
            }
        }
        background: Rectangle {
            radius: 7
            color: advanced.simple ? Qt.rgba(1, 1, 1, 0.06)
                                   : Qt.rgba(Theme.showColor.r, Theme.showColor.g, Theme.showColor.b, 0.4)
            border.width: 1
            border.color: Qt.rgba(Theme.showColor.r, Theme.showColor.g, Theme.showColor.b, advanced.simple ? 0.25 : 0.7)
        }
    }
}
