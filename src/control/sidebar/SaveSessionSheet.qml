// The sheet that names the open session and saves it. Shown while the engine's showSaveAsSheet
// is set; closing it in any way clears the flag.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Dialog {
    id: sheet

    property QtObject engine: null
    // The name being typed; filled with the open session's name each time the sheet opens.
    property string name: ""
    // By the rules the engine saves by: the cleaned name, the demos' names, the stored sessions
    // of both kinds that the name's file would replace. A file that the list leaves out (beyond
    // a bound, damaged) is replaced just the same, so the folder is asked too: read once as the
    // sheet opens and again when it changes, never at a keystroke.
    readonly property string cleanedName: SessionNameRules.cleaned(name)
    readonly property bool reserved: SessionNameRules.reserved(name)
    readonly property bool replacesStored: engine ? SessionNameRules.replacesStored(engine.sessionNames, name)
                                                    || folder.taken : false
    // A name whose file could not exist (too long in bytes) is refused here, not by a failed save.
    readonly property string fileNameProblem: SessionNameRules.fileNameProblem(name)
    readonly property bool canSave: cleanedName.length > 0 && !reserved && fileNameProblem.length === 0
    readonly property string warning: reserved ? "This name belongs to the built-in demo — choose another name."
                                    : fileNameProblem.length > 0 ? fileNameProblem
                                    : replacesStored ? "A session with this name will be replaced." : ""
    readonly property bool wanted: engine ? engine.showSaveAsSheet : false
    // Set by the first save of an opening, so that one Return press never saves twice.
    property bool committed: false

    // After each save of the sheet, with the name saved under.
    signal saved(string name)

    function save() {
        if (committed || !canSave)
            return
        committed = true
        const savedName = cleanedName
        engine.saveSession(savedName)
        engine.showSaveAsSheet = false
        saved(savedName)
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 400
    padding: 20

    SessionFolderIndex {
        id: folder
        engine: sheet.engine
        watching: sheet.visible
        name: sheet.cleanedName
    }

    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    onAboutToShow: {
        committed = false
        folder.refresh()
        name = engine.sessionName
        nameField.forceActiveFocus()
    }
    onClosed: if (engine.showSaveAsSheet) engine.showSaveAsSheet = false

    contentItem: ColumnLayout {
        spacing: 14

        // Return anywhere on the sheet saves; the name field takes its own Return first.
        Keys.onReturnPressed: sheet.save()
        Keys.onEnterPressed: sheet.save()

        Label {
            objectName: "saveSheetTitle"
            text: sheet.engine && sheet.engine.sessionName.length > 0 ? "Save Session" : "Name the Session"
            font.pixelSize: Theme.headlineSize
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Saves which video plays on each monitor, volume and loop."
            font.pixelSize: Theme.calloutSize
            color: Theme.secondaryText
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: sheet.engine && sheet.engine.isPlaylist
                  ? "This will be a playlist — videos one after another."
                  : "This will be a show — every video on its own monitor, with light cues."
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
        TextField {
            id: nameField
            objectName: "sessionNameField"
            Layout.fillWidth: true
            placeholderText: "e.g. Christmas Play"
            text: sheet.name
            onTextEdited: sheet.name = text
            onAccepted: sheet.save()
        }
        Label {
            objectName: "saveSheetWarning"
            visible: sheet.warning.length > 0
            textFormat: Text.PlainText
            text: sheet.warning
            font.pixelSize: Theme.captionSize
            color: Theme.orange
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                text: "Cancel"
                onClicked: sheet.close()
            }
            Button {
                objectName: "saveSheetSaveButton"
                text: "Save"
                highlighted: true
                enabled: sheet.canSave
                onClicked: sheet.save()
            }
        }
    }
}
