// The light-cue workbench of the advanced show: where notes go, the light offset, the sixteen
// light buttons with their names and notes, presets, recording, and the recorded cues. It
// keeps no show state; its own state is whether the names editor is open.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Item {
    id: panel

    required property QtObject engine
    property bool showNames: false
    // The scrolling view the panel stands in, if any: only the cue rows it shows are made.
    property Flickable viewport: null

    // Every cue row has the same height, so the list knows its height without making its rows.
    readonly property real cueRowHeight: 30
    readonly property real cuePitch: cueRowHeight + 6

    readonly property real offsetLowest: -2000
    readonly property real offsetHighest: 2000
    readonly property real offsetStep: 50

    implicitHeight: content.implicitHeight + 28
    implicitWidth: content.implicitWidth + 28

    // Asks before a preset replaces all sixteen names and notes; only "Apply Preset" applies it.
    function confirmPreset(preset) {
        engine.confirmLightPreset(preset)
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: panel.engine.recordCues ? 2 : 1
        border.color: panel.engine.recordCues ? Qt.rgba(1, 0.27, 0.23, 0.7) : Qt.rgba(1, 1, 1, 0.06)
        objectName: "panelFrame"
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        // ---- Header --------------------------------------------------------------------
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Row {
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    symbol: "lightbulb.2"
                }
                Text {
                    text: "Lights"
                    font.pixelSize: Theme.headlineSize
                    font.bold: true
                    color: Theme.text
                }
            }
            // While MIDI cannot send, the header says so instead of naming where notes go.
            Text {
                objectName: "midiStateText"
                Layout.fillWidth: !panel.engine.midiReady
                Layout.minimumWidth: 0
                text: panel.engine.midiReady ? "MIDI \u2192 ShowXpress"
                                             : "MIDI couldn\u2019t start \u2014 no notes leave"
                elide: Text.ElideRight
                font.pixelSize: Theme.captionSize
                color: panel.engine.midiReady ? Theme.secondaryText : Theme.orange
            }
            Item { Layout.fillWidth: true; visible: panel.engine.midiReady }

            ToolbarButton {
                id: midiPicker
                objectName: "midiPicker"
                Layout.preferredWidth: 230
                symbol: "pianokeys"
                // No destination is reached while MIDI cannot send: the picker names none.
                visible: panel.engine.midiReady
                // A stored destination that is gone matches no entry and shows no title.
                label: panel.engine.midiDestination === "" ? "Virtual port \u201cVantelo\u201d"
                     : panel.engine.midiDestinations.indexOf(panel.engine.midiDestination) >= 0
                       ? "+ " + panel.engine.midiDestination : ""
                help: "ShowXpress on this computer listens to the virtual port. To reach another computer, also pick a network/USB MIDI output."
                background: Rectangle {
                    radius: 6
                    color: midiPicker.down ? Theme.controlHover : Theme.controlBackground
                }
                menu: midiMenu
                onClicked: midiMenu.popup(midiPicker, 0, midiPicker.height)

                FittedMenu {
                    id: midiMenu
                    objectName: "midiMenu"
                    CheckMenuItem {
                        text: "Virtual port \u201cVantelo\u201d"
                        marked: panel.engine.midiDestination === ""
                        onTriggered: panel.engine.midiDestination = ""
                    }
                    Instantiator {
                        model: panel.engine.midiDestinations
                        delegate: CheckMenuItem {
                            required property string modelData
                            text: "+ " + modelData
                            marked: panel.engine.midiDestination === modelData
                            onTriggered: panel.engine.midiDestination = modelData
                        }
                        onObjectAdded: (index, object) => midiMenu.insertItem(index + 1, object)
                        onObjectRemoved: (index, object) => midiMenu.removeItem(object)
                    }
                }
            }
            ToolbarButton {
                objectName: "rescanMidiButton"
                visible: panel.engine.midiReady
                symbol: "arrow.clockwise"
                help: "Rescan MIDI outputs"
                onClicked: panel.engine.rescanMidiDestinations()
            }
            StepperControl {
                objectName: "offsetStepper"
                text: LightPanelFormat.offsetLabel(panel.engine.lightOffsetMs)
                // Room for any offset the label shows: a damaged stored value (say 1e300) reads
                // in powers of ten and pushes none of the header's controls away.
                widestText: "Offset -1.8e+308 ms"
                help: "Negative = lights fire earlier than the video (compensates light fade/latency)"
                canDecrease: LightPanelFormat.canStep(panel.engine.lightOffsetMs, -panel.offsetStep, panel.offsetLowest, panel.offsetHighest)
                canIncrease: LightPanelFormat.canStep(panel.engine.lightOffsetMs, panel.offsetStep, panel.offsetLowest, panel.offsetHighest)
                onDecrease: panel.engine.lightOffsetMs = LightPanelFormat.stepped(panel.engine.lightOffsetMs, -panel.offsetStep,
                                                                                   panel.offsetLowest, panel.offsetHighest)
                onIncrease: panel.engine.lightOffsetMs = LightPanelFormat.stepped(panel.engine.lightOffsetMs, panel.offsetStep,
                                                                                   panel.offsetLowest, panel.offsetHighest)
            }
            BarButton {
                objectName: "editButtonsButton"
                symbol: panel.showNames ? "checkmark" : "pencil"
                text: panel.showNames ? "Done" : "Edit Buttons"
                help: "Rename the light buttons and set their MIDI notes"
                onClicked: panel.showNames = !panel.showNames
            }
            BarButton {
                objectName: "recButton"
                symbol: "record.circle"
                text: "Rec"
                tint: panel.engine.recordCues ? Theme.red : "transparent"
                prominent: panel.engine.recordCues
                help: "While on, keys 1\u20139 record a cue at the current video time"
                onClicked: panel.engine.recordCues = !panel.engine.recordCues
            }
        }

        // ---- The sixteen light buttons -------------------------------------------------
        GridLayout {
            objectName: "lightButtonsGrid"
            Layout.fillWidth: true
            columns: 8
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: 16
                delegate: LightKeyButton {
                    required property int index
                    Layout.fillWidth: true
                    Layout.minimumWidth: 10
                    Layout.preferredWidth: 10
                    engine: panel.engine
                    button: index + 1
                    onRenameRequested: panel.showNames = true
                }
            }
        }

        // ---- Names editor --------------------------------------------------------------
        ColumnLayout {
            objectName: "namesEditor"
            Layout.fillWidth: true
            visible: panel.showNames
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                BarButton {
                    id: presetsButton
                    objectName: "presetsButton"
                    symbol: "chevron.down"
                    text: "Presets"
                    help: "Ready-made button names and MIDI notes for your lighting app"
                    menu: presetsMenu
                    onClicked: presetsMenu.popup(presetsButton, 0, presetsButton.height)

                    FittedMenu {
                        id: presetsMenu
                        objectName: "presetsMenu"
                        MenuItem {
                            text: "ShowXpress \u2014 8 lights, ON + OFF pairs"
                            onTriggered: { presetsMenu.close(); panel.confirmPreset(0) }
                        }
                        MenuItem {
                            text: "ShowXpress \u2014 16 toggle buttons"
                            onTriggered: { presetsMenu.close(); panel.confirmPreset(1) }
                        }
                        MenuSeparator {}
                        MenuItem {
                            text: "LightKey \u2014 16 triggers (Note On + Off)"
                            onTriggered: { presetsMenu.close(); panel.confirmPreset(2) }
                        }
                    }
                }
                CheckBox {
                    objectName: "noteOffCheckBox"
                    Layout.fillWidth: true
                    focusPolicy: Qt.NoFocus
                    text: "Also send Note Off after 150 ms (only if your ShowXpress buttons are set to flash)"
                    font.pixelSize: Theme.captionSize
                    checked: panel.engine.midiSendNoteOff
                    onToggled: panel.engine.midiSendNoteOff = checked
                }
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Two buttons can send the same note \u2014 e.g. 1 \u201cStage ON\u201d and 2 \u201cStage OFF\u201d both on note 60 \u2014 they press the same ShowXpress button (on, then off). Name each button like the ShowXpress Live button it presses. In ShowXpress: right-click the button \u2192 Button trigger \u2192 MIDI \u2192 Learn, then click the same button here."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
            GridLayout {
                Layout.fillWidth: true
                // As many columns of at least 300 pt as the panel's width takes.
                columns: Math.max(1, Math.floor((panel.width - 28 + 10) / 310))
                columnSpacing: 10
                rowSpacing: 6

                Repeater {
                    model: panel.showNames ? 16 : 0
                    delegate: RowLayout {
                        id: nameRow
                        required property int index
                        readonly property int button: index + 1
                        Layout.fillWidth: true
                        Layout.minimumWidth: 300
                        spacing: 6

                        Text {
                            Layout.preferredWidth: 14
                            text: nameRow.button
                            font.pixelSize: Theme.captionSize
                            font.bold: true
                            color: Theme.text
                        }
                        TextField {
                            objectName: "nameField" + nameRow.button
                            Layout.fillWidth: true
                            placeholderText: "Light " + nameRow.button
                            text: panel.engine.lightButtons[nameRow.index]
                            maximumLength: LightPanelFormat.nameFieldLength
                            onTextEdited: panel.engine.setLightButtonName(nameRow.button, text)
                            onAccepted: focus = false
                        }
                        StepperControl {
                            objectName: "noteStepper" + nameRow.button
                            readonly property int note: panel.engine.lightNotes[nameRow.index]
                            text: LightPanelFormat.noteLabel(note)
                            labelWidth: 52
                            fontSize: Theme.captionSize
                            textColor: Theme.secondaryText
                            help: "MIDI note this button sends. Give two buttons the same note (e.g. \u201cStage ON\u201d and \u201cStage OFF\u201d) to press the same ShowXpress button."
                            canDecrease: note > 0
                            canIncrease: note < 127
                            onDecrease: panel.engine.setLightNote(nameRow.button, note - 1)
                            onIncrease: panel.engine.setLightNote(nameRow.button, note + 1)
                        }
                    }
                }
            }
        }

        // ---- Cue list ------------------------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "cuesTitle"
                    text: "Cues (" + cueModel.total + ")"
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Item { Layout.fillWidth: true }
                BarButton {
                    objectName: "clearAllCuesButton"
                    visible: cueModel.total > 0
                    text: "Clear All"
                    tint: Theme.red
                    implicitHeight: 22
                    onClicked: panel.engine.clearCues()
                }
            }
            Text {
                objectName: "cuesHint"
                Layout.fillWidth: true
                visible: cueModel.total === 0
                wrapMode: Text.WordWrap
                text: "Turn on Rec, press Play and tap 1\u20139 at the right moments. Cues fire automatically on every next run."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
            // The rows take their full height in the panel, but only those the viewport shows
            // are made, each at its place in the list.
            Item {
                id: cueRows
                objectName: "cueRows"
                Layout.fillWidth: true
                visible: cueModel.total > 0
                implicitHeight: cueModel.total > 0 ? cueModel.total * panel.cuePitch - 6 : 0

                // The visible part, in this item's coordinates: all of it without a viewport.
                property real bandTop: 0
                property real bandBottom: height

                function placeBand() {
                    const view = panel.viewport
                    if (!view || !view.contentItem) {
                        bandTop = 0
                        bandBottom = height
                        return
                    }
                    const top = view.contentItem.mapToItem(cueRows, 0, view.contentY).y
                    bandTop = Math.max(0, Math.min(height, top))
                    bandBottom = Math.max(bandTop, Math.min(height, top + view.height))
                }

                onHeightChanged: placeBand()
                onYChanged: Qt.callLater(placeBand)
                Component.onCompleted: placeBand()
                Connections {
                    target: panel.viewport
                    function onContentYChanged() { cueRows.placeBand() }
                    function onHeightChanged() { cueRows.placeBand() }
                    function onContentHeightChanged() { Qt.callLater(cueRows.placeBand) }
                    function onOriginYChanged() { Qt.callLater(cueRows.placeBand) }
                }

                CueListModel {
                    id: cueModel
                    engine: panel.engine
                    // Both from the band alone: the model's own places share one change signal,
                    // which each of them sends when it is set.
                    firstPlace: Math.floor(cueRows.bandTop / panel.cuePitch)
                    placeLimit: cueRows.bandBottom > cueRows.bandTop
                                ? Math.floor(cueRows.bandBottom / panel.cuePitch) - Math.floor(cueRows.bandTop / panel.cuePitch) + 1
                                : 0
                }
                Repeater {
                    model: cueModel
                    delegate: CueRow {
                        required property int index
                        y: (cueModel.offset + index) * panel.cuePitch
                        width: cueRows.width
                        height: panel.cueRowHeight
                        engine: panel.engine
                        buttonMenu: cueButtonMenu
                        onChooseButton: (cue, anchor) => {
                            cueButtonMenu.cue = cue
                            cueButtonMenu.popup(anchor, 0, anchor.height)
                        }
                    }
                }
            }
        }
    }

    // One menu for every cue row: a row's own menu would go with the row, which the cue list's
    // change rebuilds.
    FittedMenu {
        id: cueButtonMenu
        objectName: "cueButtonMenu"
        property var cue: ({ id: "", time: 0, button: 1 })
        Instantiator {
            model: 16
            delegate: CheckMenuItem {
                required property int index
                text: (index + 1) + " \u00b7 " + panel.engine.lightButtons[index]
                marked: cueButtonMenu.cue.button === index + 1
                onTriggered: panel.engine.setCueButton(cueButtonMenu.cue.id, index + 1)
            }
            onObjectAdded: (index, object) => cueButtonMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => cueButtonMenu.removeItem(object)
        }
    }
}
