// One of the sixteen light buttons: its key and name, lit yellow while it is the last one
// fired. A click is the light key (records while Rec is on, then fires); its menu renames or
// fires without recording.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

AbstractButton {
    id: key

    required property QtObject engine
    required property int button
    readonly property bool lit: engine.lastFired !== undefined && engine.lastFired === button
    readonly property string help: LightPanelFormat.buttonTooltip(button, engine.lightNotes[button - 1])

    signal renameRequested()

    objectName: "lightButton" + button
    focusPolicy: Qt.NoFocus
    implicitHeight: Math.max(40, labels.implicitHeight + 8)
    leftPadding: 4
    rightPadding: 4

    Accessible.name: engine.lightButtons[button - 1]
    Accessible.description: help
    // Hidden while its menu is open, where it would cover the menu's entries.
    ToolTip.visible: hovered && help.length > 0 && !menu.visible
    ToolTip.text: help
    ToolTip.delay: 600

    onClicked: engine.lightKey(button)

    contentItem: Item {
        implicitHeight: labels.implicitHeight
        Column {
            id: labels
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 2
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: LightPanelFormat.keyLabel(key.button)
                font.pixelSize: 10
                font.bold: true
                color: key.lit ? "black" : Theme.secondaryText
            }
            Text {
                objectName: "lightButtonName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: key.engine.lightButtons[key.button - 1]
                font.pixelSize: Theme.calloutSize
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(Theme.calloutSize * 0.7)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: key.lit ? "black" : Theme.text
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: key.lit ? Qt.rgba(1, 0.8, 0, 0.85) : Qt.rgba(1, 1, 1, key.down ? 0.14 : 0.08)
    }

    // Takes only the right button; left clicks go on to the button.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => menu.popup(key, mouse.x, mouse.y)
    }
    FittedMenu {
        id: menu
        MenuItem {
            text: "Rename\u2026"
            onTriggered: key.renameRequested()
        }
        MenuItem {
            text: "Fire Now"
            onTriggered: key.engine.fireLight(key.button)
        }
    }
}
