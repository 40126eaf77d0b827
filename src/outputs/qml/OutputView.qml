// The content of one output window: the video view, the overlay controls on this computer's own
// screen, and the black veil that fades the window when no compositing manager can fade it.
import QtQuick
import Vantelo.Output

Item {
    id: root

    property alias source: video.source
    property alias scaling: video.scaling
    property alias curtain: video.curtain
    // The engine whose playback the overlay controls; null: no overlay.
    property QtObject engine: null
    // 1 - the window's alpha while the window fades without a compositor.
    property real veil: 0

    VideoView {
        id: video
        objectName: "videoView"
        anchors.fill: parent

        Loader {
            anchors.fill: parent
            active: root.engine !== null
            sourceComponent: FullscreenControls {
                objectName: "fullscreenControls"
                engine: root.engine
            }
        }
    }

    Rectangle {
        objectName: "veil"
        anchors.fill: parent
        color: "black"
        opacity: root.veil
        visible: opacity > 0
    }
}
