// One recorded cue in the Lights panel: its time, nudges of 0.1 s, its light button, a jump to
// 3 s before it, firing it and deleting it. The button choice opens the panel's one menu.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

RowLayout {
    id: row

    required property QtObject engine
    required property var cue
    // The panel's menu that the button choice opens.
    property QtObject buttonMenu: null

    signal chooseButton(var cue, Item anchor)

    objectName: "cueRow"
    spacing: 10

    Text {
        objectName: "cueTime"
        Layout.preferredWidth: 64
        horizontalAlignment: Text.AlignRight
        text: TimeFormat.precise(row.cue.time)
        font.pixelSize: Theme.calloutSize
        font.family: "monospace"
        color: Theme.text
    }
    ToolbarButton {
        objectName: "cueEarlierButton"
        symbol: "minus"
        help: "0.1 s earlier"
        onClicked: row.engine.nudgeCue(row.cue.id, -0.1)
    }
    ToolbarButton {
        objectName: "cueLaterButton"
        symbol: "plus"
        help: "0.1 s later"
        onClicked: row.engine.nudgeCue(row.cue.id, 0.1)
    }
    ToolbarButton {
        id: buttonPicker
        objectName: "cueButtonPicker"
        Layout.preferredWidth: 200
        readonly property int kept: Math.min(Math.max(row.cue.button, 1), 16)
        label: row.cue.button + " \u00b7 " + row.engine.lightButtons[kept - 1]
        symbol: "chevron.down"
        menu: row.buttonMenu
        background: Rectangle {
            radius: 6
            color: buttonPicker.down ? Theme.controlHover : Theme.controlBackground
        }
        onClicked: row.chooseButton(row.cue, buttonPicker)
    }
    ToolbarButton {
        objectName: "cueGoBackButton"
        symbol: "arrow.uturn.left"
        label: "Go \u22123 s"
        help: "Jump to 3 s before this cue"
        onClicked: row.engine.seekTo(Math.max(0, row.cue.time - 3))
    }
    ToolbarButton {
        objectName: "cueFireButton"
        symbol: "lightbulb"
        help: "Fire now"
        onClicked: row.engine.fireLight(row.cue.button)
    }
    Item { Layout.fillWidth: true }
    ToolbarButton {
        objectName: "cueDeleteButton"
        symbol: "trash"
        onClicked: row.engine.deleteCue(row.cue.id)
    }
}
