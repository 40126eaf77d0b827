// Stands in the screens area's grid for a video until the track cards exist: the file name on a
// plain card.
import QtQuick
import Vantelo.Control

Rectangle {
    id: card

    required property QtObject track

    radius: 14
    color: Qt.rgba(1, 1, 1, 0.05)
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 8

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34
            height: 34
            symbol: "film"
            color: Theme.secondaryText
        }
        Text {
            objectName: "trackFileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.track ? card.track.fileName : ""
            elide: Text.ElideMiddle
            font.pixelSize: Theme.headlineSize
            font.bold: true
            color: Theme.text
        }
    }
}
