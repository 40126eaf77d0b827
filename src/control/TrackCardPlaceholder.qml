// Stands in the screens area's grid and list for a video until the track cards and rows exist:
// the file name on a plain card, or on one line where the card is low.
import QtQuick
import Vantelo.Control

Rectangle {
    id: card

    required property QtObject track
    readonly property bool compact: height < 100

    radius: compact ? 8 : 14
    color: Qt.rgba(1, 1, 1, 0.05)
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Grid {
        anchors.centerIn: card.compact ? undefined : parent
        anchors.verticalCenter: parent.verticalCenter
        x: card.compact ? 12 : 0
        width: card.compact ? parent.width - 24 : parent.width - 32
        columns: card.compact ? 2 : 1
        spacing: 8
        horizontalItemAlignment: card.compact ? Grid.AlignLeft : Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter

        SymbolIcon {
            width: card.compact ? 18 : 34
            height: width
            symbol: "film"
            color: Theme.secondaryText
        }
        Text {
            objectName: "trackFileName"
            width: parent.width - (card.compact ? 26 : 0)
            horizontalAlignment: card.compact ? Text.AlignLeft : Text.AlignHCenter
            text: card.track ? card.track.fileName : ""
            elide: Text.ElideMiddle
            font.pixelSize: Theme.headlineSize
            font.bold: true
            color: Theme.text
        }
    }
}
