// The last card of the grid: a button that adds videos, or, while the demo is open, the demo's
// own card that adds another test video.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Item {
    id: card

    required property QtObject engine

    implicitHeight: 200

    DashedOutline {
        anchors.fill: parent
        radius: 14
    }

    // normalCard: the whole card is the button.
    AbstractButton {
        id: normalCard
        objectName: "addVideoCard"
        anchors.fill: parent
        visible: !card.engine.isDemo
        focusPolicy: Qt.NoFocus
        Accessible.name: "Add Videos"
        onClicked: card.engine.chooseVideos()

        background: Rectangle {
            radius: 14
            color: normalCard.down ? Qt.rgba(1, 1, 1, 0.06) : normalCard.hovered ? Qt.rgba(1, 1, 1, 0.03) : "transparent"
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 10
                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 34
                    height: 34
                    symbol: "plus.circle"
                    color: Theme.secondaryText
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Add Videos"
                    font.pixelSize: Theme.headlineSize
                    font.bold: true
                    color: Theme.secondaryText
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "or drop files into the window"
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondaryText
                }
            }
        }
    }

    Column {
        id: demoCard
        objectName: "demoCard"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: card.engine.isDemo
        spacing: 12

        BarButton {
            objectName: "addDemoScreenButton"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 34
            leftPadding: 16
            rightPadding: 16
            symbol: "plus.rectangle.on.rectangle"
            text: "Add Demo Screen"
            help: "Another colored test video with a timecode \u2014 check sync on 4, 5 or more monitors"
            onClicked: card.engine.addDemoScreen()
        }
        BarButton {
            objectName: "tryOwnVideoButton"
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "film"
            text: "Try Your Own Video\u2026"
            help: "Add any video to the demo (or drop a file into the window)"
            onClicked: card.engine.chooseVideos()
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "The demo isn\u2019t saved \u2014 use Save as New to keep it"
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }
}
