// The live picture of a track's one player, drawn by the output windows' VideoView through the
// player's frame hub: a preview adds a view, never a decoder. Without a player (a missing file)
// no view is made at all: a session can name thousands of missing files. The preview never
// lowers the view's curtain; the card shows a blackout through its opacity.
import QtQuick
import Vantelo.Control

Item {
    id: preview

    // The track's MediaPlayer, or null.
    property QtObject player: null
    // The stored word of the scaling mode: "fit", "fill", "stretch" or "blurFill".
    property string scaling: "fit"

    // Loaded by its address: the view's module (with Qt's multimedia one) loads when the first
    // card gets a player, not with the control window.
    Loader {
        anchors.fill: parent
        active: preview.player !== null
        asynchronous: true
        source: "qrc:/qt-project.org/imports/Vantelo/Output/VideoView.qml"
        onLoaded: {
            item.objectName = "previewView"
            item.source = Qt.binding(() => preview.player)
            item.scaling = Qt.binding(() => preview.scaling)
            // A card is a few hundred pixels wide: the small frames the player scales for it.
            item.previewFrames = true
        }
    }
}
