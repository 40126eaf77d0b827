// A stepper that shows the stored value as its label and writes only when − or + is pressed:
// showing a value never rounds, clamps or rewrites it.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Row {
    id: stepper

    property string text: ""
    property string help: ""
    property bool canDecrease: true
    property bool canIncrease: true
    property int fontSize: Theme.calloutSize
    property color textColor: Theme.text
    // Width of the label; 0 sizes it to its text.
    property real labelWidth: 0
    // A label sized to its text grows at most as wide as this text; a longer one is cut in the
    // middle. Empty: no limit.
    property string widestText: ""

    signal decrease()
    signal increase()

    spacing: 6

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600

    Text {
        id: label
        objectName: "stepperLabel"
        anchors.verticalCenter: parent.verticalCenter
        width: stepper.labelWidth > 0 ? stepper.labelWidth
             : stepper.widestText.length > 0 ? Math.min(implicitWidth, Math.ceil(widest.advanceWidth)) : implicitWidth
        horizontalAlignment: stepper.labelWidth > 0 ? Text.AlignRight : Text.AlignLeft
        elide: Text.ElideMiddle
        text: stepper.text
        font.pixelSize: stepper.fontSize
        font.family: "monospace"
        color: stepper.textColor
    }
    TextMetrics {
        id: widest
        font: label.font
        text: stepper.widestText
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        StepButton {
            objectName: "decreaseButton"
            glyph: "\u2212"
            Accessible.name: "Decrease"
            enabled: stepper.canDecrease
            onClicked: stepper.decrease()
        }
        StepButton {
            objectName: "increaseButton"
            glyph: "+"
            Accessible.name: "Increase"
            enabled: stepper.canIncrease
            onClicked: stepper.increase()
        }
    }

    component StepButton: AbstractButton {
        id: stepButton
        property string glyph
        focusPolicy: Qt.NoFocus
        implicitWidth: 20
        implicitHeight: 20
        contentItem: Text {
            text: stepButton.glyph
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 13
            font.bold: true
            color: stepButton.enabled ? Theme.text : Theme.secondaryText
        }
        background: Rectangle {
            radius: 4
            color: stepButton.down ? Theme.controlHover : Theme.controlBackground
        }
    }
}
