// A vertical scroll bar that shows whenever the content is taller than its area, and only then
// (the usual "as needed"): the style's own shows only while scrolling, which hides that there is
// more below.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

ScrollBar {
    id: bar

    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    minimumSize: 0.08

    contentItem: Rectangle {
        implicitWidth: 7
        implicitHeight: 7
        radius: 3.5
        color: bar.pressed ? Qt.rgba(1, 1, 1, 0.55) : bar.hovered ? Qt.rgba(1, 1, 1, 0.42) : Qt.rgba(1, 1, 1, 0.28)
    }
}
