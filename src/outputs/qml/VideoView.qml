// One player drawn in four layers so that every scaling mode can be shown: a blurred, dimmed,
// enlarged copy behind the picture (blur fill only), the picture itself, and the black curtain.
// Used by the output windows and by the control window's live previews.
import QtQuick
import QtMultimedia
import Vantelo.Output

Rectangle {
    id: view

    // A MediaPlayer (its frame hub is used) or a FrameHub; null shows black.
    property QtObject source: null
    // The stored word of the scaling mode: "fit", "fill", "stretch" or "blurFill".
    property string scaling: "fit"
    // The black curtain: 0 is open, 1 is black.
    property real curtain: 0
    // Draws the player's small preview frames: for views a few hundred pixels wide.
    property bool previewFrames: false

    readonly property bool blurFill: scaling === "blurFill"
    // The backdrop reaches this far past every edge, so its blurred rim is never seen.
    readonly property real growth: 0.06 * Math.max(width, height)
    // The blur's standard deviation in view pixels.
    readonly property real blurRadius: Math.max(0.0625 * height, 6)

    color: "black"
    clip: true

    Item {
        id: backdrop
        objectName: "backdrop"
        x: -view.growth
        y: -view.growth
        width: view.width + 2 * view.growth
        height: view.height + 2 * view.growth
        visible: view.blurFill

        // The blur runs at a size reduced so that a fixed small kernel gives the wanted
        // deviation once scaled back up: a large Gaussian blur costs little at any size. The
        // copy it reads is mipmapped, so the reduction averages the picture instead of
        // picking single pixels that would flicker in a moving video.
        readonly property real kernelDeviation: 3
        readonly property real reduction: Math.max(1, view.blurRadius / kernelDeviation)

        // Made only for blur fill: outside it the backdrop takes no frames and builds no blur.
        Loader {
            anchors.fill: parent
            active: view.blurFill
            source: "BlurBackdrop.qml"
            onLoaded: {
                item.source = Qt.binding(() => view.source)
                item.previewFrames = Qt.binding(() => view.previewFrames)
                item.reduction = Qt.binding(() => backdrop.reduction)
                item.kernelDeviation = Qt.binding(() => backdrop.kernelDeviation)
            }
        }
    }

    Rectangle {
        id: dim
        objectName: "dim"
        anchors.fill: parent
        color: "black"
        opacity: 0.28
        visible: view.blurFill
    }

    VideoOutput {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        fillMode: view.scaling === "fill" ? VideoOutput.PreserveAspectCrop
                : view.scaling === "stretch" ? VideoOutput.Stretch
                : VideoOutput.PreserveAspectFit
    }

    FrameHubSink {
        source: view.source
        videoSink: picture.videoSink
        preview: view.previewFrames
        // Frames no larger than this view shows them.
        pixelSize: Qt.size(picture.width * Screen.devicePixelRatio, picture.height * Screen.devicePixelRatio)
        covers: view.scaling === "fill" || view.scaling === "stretch"
    }

    Rectangle {
        id: curtainLayer
        objectName: "curtain"
        anchors.fill: parent
        color: "black"
        opacity: view.curtain
        visible: opacity > 0
    }
}
