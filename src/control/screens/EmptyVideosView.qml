// The screens area's placeholder while the session has no video: where to drop them, and the
// Add Videos… button.
import QtQuick
import Vantelo.Control

Item {
    id: placeholder

    required property QtObject engine

    implicitHeight: column.implicitHeight + 140

    DashedOutline {
        anchors.fill: parent
        radius: 16
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 14

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 54
            height: 54
            symbol: "film.stack"
            color: Theme.secondaryText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Drop Videos Here"
            font.pixelSize: Theme.title2Size
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "emptyVideosHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: placeholder.engine.isPlaylist
                  ? "Drop several files at once \u2014 they play one after another."
                  : "Drop several files at once \u2014 they are assigned to monitors in order."
            font.pixelSize: Theme.bodySize
            color: Theme.secondaryText
        }
        Item { width: 1; height: 4 }
        BarButton {
            objectName: "emptyAddVideosButton"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 34
            leftPadding: 16
            rightPadding: 16
            symbol: "plus"
            text: "Add Videos\u2026"
            onClicked: placeholder.engine.chooseVideos()
        }
    }
}
