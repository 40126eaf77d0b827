// The monitors a playlist plays on: one chip per output to switch it on or off, All Monitors,
// the notice when no monitor is connected, and Identify.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Rectangle {
    id: row

    required property QtObject engine

    readonly property int externalCount: {
        let count = 0
        for (const target of engine.targets) {
            if (!target.isMain)
                ++count
        }
        return count
    }

    implicitHeight: layout.implicitHeight + 16
    radius: 12
    color: Qt.rgba(Theme.playlistColor.r, Theme.playlistColor.g, Theme.playlistColor.b, 0.08)

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 17
                height: 17
                symbol: "display.2"
                color: Theme.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Screens:"
                font.pixelSize: Theme.headlineSize
                font.bold: true
                color: Theme.text
            }
        }
        Repeater {
            model: row.engine.targets
            delegate: ScreenChip {
                required property var modelData
                engine: row.engine
                target: modelData
            }
        }
        BarButton {
            objectName: "allMonitorsButton"
            implicitHeight: 26
            visible: row.externalCount >= 2
            text: "All Monitors"
            help: "Play on every connected monitor"
            onClicked: row.engine.setAllPlaylistScreens()
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "noMonitorsText"
            visible: row.externalCount === 0 && !row.engine.previewMode
            text: "No monitors connected"
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
        BarButton {
            objectName: "identifyButton"
            implicitHeight: 24
            symbol: "number.square"
            text: "Identify"
            help: "Show each monitor\u2019s number for 3 seconds"
            onClicked: row.engine.identifyScreens()
        }
    }
}
