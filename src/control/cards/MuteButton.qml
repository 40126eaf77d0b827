// The borderless mute toggle of a card or a list row: a click flips the track's mute flag.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

ToolButton {
    id: button

    required property QtObject track

    implicitWidth: 20
    implicitHeight: 22
    padding: 0
    focusPolicy: Qt.NoFocus
    ToolTip.visible: hovered
    // A removed video may be freed before its card or row goes.
    readonly property bool muted: !!track && track.muted
    readonly property string help: muted ? "Unmute" : "Mute"
    ToolTip.text: help
    Accessible.name: help
    ToolTip.delay: 600
    // A tooltip still waiting for its delay keeps the text it was asked with: show it anew.
    ToolTip.onTextChanged: if (hovered && ToolTip.text.length > 0) ToolTip.show(ToolTip.text)
    contentItem: SymbolIcon {
        width: 16
        height: 16
        symbol: button.muted ? "speaker.slash.fill" : "speaker.wave.2.fill"
        color: button.muted ? Theme.secondaryText : Theme.text
    }
    background: null
    onClicked: track.muted = !track.muted
}
