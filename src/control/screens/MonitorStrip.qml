// The top of the screens area: where videos can go and what each output shows now. Its second
// row is the outputs' chips, or, outside preview mode with no external monitor, a notice.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Column {
    id: strip

    required property QtObject engine
    // Preview windows are outputs too: the notice shows only outside preview mode when every
    // output is this computer's own screen (or there is none).
    readonly property bool noticeShown: !engine.previewMode && !engine.targets.some(target => !target.isMain)
    // Counts the engine's layouts, so that the chips ask again which video each output shows.
    property int layoutRevision: 0

    spacing: 8

    Connections {
        target: strip.engine
        function onOutputsChanged() { strip.layoutRevision++ }
        function onTargetsChanged() { strip.layoutRevision++ }
    }
    Connections {
        target: strip.engine.tracks
        function onCountChanged() { strip.layoutRevision++ }
    }

    RowLayout {
        width: parent.width
        spacing: 8

        Text {
            objectName: "stripTitle"
            text: strip.engine.previewMode ? "Preview Windows" : "Monitors"
            font.pixelSize: Theme.headlineSize
            font.bold: true
            color: Theme.text
        }
        Item { Layout.fillWidth: true }
        BarButton {
            objectName: "exitPreviewButton"
            visible: strip.engine.previewMode
            symbol: "xmark.rectangle"
            text: "Exit Preview"
            help: "Back to real monitors"
            onClicked: strip.engine.previewMode = false
        }
        BarButton {
            objectName: "identifyButton"
            visible: strip.engine.targets.length > 0
            symbol: "number.square"
            text: "Identify"
            help: "Show each monitor\u2019s number for 3 seconds"
            onClicked: strip.engine.identifyScreens()
        }
    }

    Rectangle {
        objectName: "noMonitorsNotice"
        visible: strip.noticeShown
        width: parent.width
        height: notice.implicitHeight + 24
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.05)

        RowLayout {
            id: notice
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            SymbolIcon {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                symbol: "display.trianglebadge.exclamationmark"
                color: Theme.secondaryText
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: "No external monitors connected"
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.DemiBold
                    color: Theme.text
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: "Assign videos now \u2014 they appear when the monitors are connected. Or choose \u201cThis Computer\u201d to play full screen here (Esc returns)."
                    wrapMode: Text.WordWrap
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondaryText
                }
            }
            BarButton {
                objectName: "previewWithoutMonitorsButton"
                text: "Preview Without Monitors"
                onClicked: strip.engine.previewMode = true
            }
        }
    }

    Flickable {
        objectName: "monitorChips"
        visible: !strip.noticeShown
        width: parent.width
        height: chips.height
        contentWidth: chips.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chips
            objectName: "monitorChipRow"
            spacing: 10

            Repeater {
                model: strip.engine.targets
                delegate: MonitorChip {
                    required property var modelData
                    objectName: "monitorChip"
                    target: modelData
                    track: strip.layoutRevision, strip.engine.track(modelData)
                }
            }
        }
    }
}
