// Where a track stands in the engine's list now, found by object identity: -1 when it is not
// listed. Follows every insertion, removal and move of the list.
import QtQuick
import Vantelo.Control

QtObject {
    id: position

    // The engine's track list model and one of its tracks.
    property QtObject tracks: null
    property QtObject track: null

    // Bumped by every change of the list's order, so that `index` is looked up again.
    property int revision: 0
    readonly property int index: {
        revision
        if (!tracks || !track)
            return -1
        for (let i = 0; i < tracks.count; ++i) {
            if (tracks.at(i) === track)
                return i
        }
        return -1
    }

    readonly property Connections listChanges: Connections {
        target: position.tracks
        function onRowsInserted() { ++position.revision }
        function onRowsRemoved() { ++position.revision }
        function onRowsMoved() { ++position.revision }
        function onModelReset() { ++position.revision }
    }
}
