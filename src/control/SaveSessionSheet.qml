// The sheet that names the open session and saves it. Shown while the engine's showSaveAsSheet
// is set; closing it in any way clears the flag.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Dialog {
    id: sheet

    property QtObject engine: null
    // The name being typed; filled with the open session's name each time the sheet opens.
    property string name: ""
    readonly property string cleanedName: engine ? engine.cleanName(name) : ""
    readonly property bool reserved: cleanedName.toLowerCase() === "demo show"
                                     || cleanedName.toLowerCase() === "demo playlist"
    readonly property bool wanted: engine ? engine.showSaveAsSheet : false

    function save() {
        if (cleanedName.length === 0 || reserved)
            return
        engine.saveSession(cleanedName)
        engine.showSaveAsSheet = false
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 400
    padding: 20

    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    onAboutToShow: {
        name = engine.sessionName
        nameField.forceActiveFocus()
    }
    onClosed: if (engine.showSaveAsSheet) engine.showSaveAsSheet = false

    contentItem: ColumnLayout {
        spacing: 14

        Label {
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
            visible: sheet.reserved
            text: "This name belongs to the built-in demo — choose another name."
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
                enabled: sheet.cleanedName.length > 0 && !sheet.reserved
                onClicked: sheet.save()
            }
        }
    }
}
