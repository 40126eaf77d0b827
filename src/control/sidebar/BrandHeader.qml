// The top of the session sidebar: the logo and the two-colour wordmark, read out as the
// program's name.
import QtQuick
import Vantelo.Control

Item {
    id: header

    implicitHeight: row.implicitHeight + 6 + 8

    Accessible.role: Accessible.StaticText
    Accessible.name: "Vantelo"

    Row {
        id: row
        x: 16
        y: 6
        width: parent.width - 32
        spacing: 8

        BrandMark {
            anchors.verticalCenter: parent.verticalCenter
            size: 20
        }
        Text {
            objectName: "wordmark"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.StyledText
            text: "VANTELO<font color=\"" + Theme.brandLight + "\">SHOW</font>"
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 2.4
            Accessible.ignored: true
        }
    }
}
