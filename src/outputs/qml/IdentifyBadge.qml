// The large title of one output, shown on it for a few seconds so that the operator can tell
// which physical monitor carries which output.
import QtQuick

Rectangle {
    id: badge

    property string title
    property string detail

    // From the texts' own sizes, so the window can be sized as soon as the texts are set.
    implicitWidth: Math.max(titleText.implicitWidth, detailText.implicitWidth) + 120
    implicitHeight: titleText.implicitHeight + 10 + detailText.implicitHeight + 80
    radius: 32
    color: Qt.rgba(0.17, 0.17, 0.18, 0.94)

    Item {
        anchors.centerIn: parent
        width: Math.max(titleText.implicitWidth, detailText.implicitWidth)
        height: titleText.implicitHeight + 10 + detailText.implicitHeight

        Text {
            id: titleText
            objectName: "title"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            text: badge.title
            color: "white"
            font.pixelSize: 96
            font.bold: true
        }
        Text {
            id: detailText
            objectName: "detail"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: badge.detail
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 22
        }
    }
}
