// Blur fill's backdrop: the picture again, cropped to fill, blurred at a reduced size and scaled
// back up. A file of its own, loaded by VideoView only for blur fill, so that the blur's module
// (with the shader compiler it brings) loads when a view first shows blur fill, not with every
// window that shows a video.
import QtQuick
import QtMultimedia
import Qt5Compat.GraphicalEffects
import Vantelo.Output

Item {
    id: backdrop

    // A MediaPlayer (its frame hub is used) or a FrameHub, as VideoView's.
    property QtObject source: null
    property bool previewFrames: false
    // The blur runs this many times smaller than the backdrop, with this kernel deviation.
    property real reduction: 1
    property real kernelDeviation: 3

    VideoOutput {
        id: backdropPicture
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }

    FrameHubSink {
        source: backdrop.source
        videoSink: backdropPicture.videoSink
        preview: backdrop.previewFrames
        // The copy below is read at half size and blurred: frames of that size carry all it shows.
        pixelSize: Qt.size(backdropPicture.width / 2 * Screen.devicePixelRatio,
                           backdropPicture.height / 2 * Screen.devicePixelRatio)
        covers: true
    }

    ShaderEffectSource {
        id: backdropCopy
        anchors.fill: parent
        sourceItem: backdropPicture
        hideSource: true
        smooth: true
        mipmap: true
        textureSize: Qt.size(Math.max(1, Math.ceil(width / 2)), Math.max(1, Math.ceil(height / 2)))
        visible: false
    }

    GaussianBlur {
        id: blur
        width: Math.max(1, Math.ceil(backdrop.width / backdrop.reduction))
        height: Math.max(1, Math.ceil(backdrop.height / backdrop.reduction))
        source: backdropCopy
        samples: 17
        radius: 8
        deviation: backdrop.kernelDeviation
        smooth: true
        transform: Scale {
            xScale: backdrop.width / blur.width
            yScale: backdrop.height / blur.height
        }
    }
}
