// The control window's root: the toolbar, the sidebar beside the detail column (the screens area
// over the transport bar), the two sheets and the confirmation before a saved session is
// deleted. All state is the engine's; the only state of its own is the name awaiting deletion.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Page {
    id: view

    required property QtObject engine
    // The saved session whose deletion waits for confirmation; empty when none does. The
    // sidebar sets it from a row's "Delete Session…".
    property string deleteName: ""

    readonly property string windowTitle: engine.sessionName.length > 0 ? engine.sessionName : "New Session"
    readonly property string windowSubtitle: engine.screenSummary
    readonly property bool sheetOpen: saveSheet.visible || remoteSheet.visible || deleteConfirmation.visible

    background: Rectangle { color: Theme.windowBackground }

    // The window's frames are drawn on a software rasteriser while the output windows play: the
    // main thread must not wait for one of them to finish.
    SyncPacing {
        window: view.Window.window
    }

    header: ToolBar {
        objectName: "toolbar"
        implicitHeight: 52

        background: Rectangle {
            color: Theme.toolbarBackground
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.divider
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 4

            Column {
                Layout.fillWidth: true
                // Clear of the switch in the middle.
                Layout.maximumWidth: Math.max(0, parent.width / 2 - sessionTypeSwitch.width / 2 - 12)
                Layout.alignment: Qt.AlignVCenter
                spacing: 1
                Text {
                    objectName: "windowTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.windowTitle
                    elide: Text.ElideRight
                    font.pixelSize: Theme.headlineSize
                    font.bold: true
                    color: Theme.text
                }
                Text {
                    objectName: "windowSubtitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.windowSubtitle
                    elide: Text.ElideRight
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondaryText
                }
            }
            Item { Layout.fillWidth: true }

            ToolbarButton {
                objectName: "phoneRemoteButton"
                // Shown as running only while phones can connect.
                symbol: view.engine.remoteEnabled && view.engine.remoteFailure === "" ? "iphone.radiowaves.left.and.right" : "iphone"
                help: "Control the show from a phone or tablet"
                onClicked: view.engine.showRemoteSheet = true
            }
            ToolbarButton {
                objectName: "addVideosButton"
                symbol: "plus"
                help: "Add Videos (Ctrl+O)"
                onClicked: view.engine.chooseVideos()
            }
            ToolbarButton {
                id: windowsPicker
                objectName: "windowsPicker"
                visible: view.engine.previewMode
                label: view.engine.previewCount + " windows"
                help: "Number of preview windows"
                menu: windowsMenu
                onClicked: windowsMenu.popup(windowsPicker, 0, windowsPicker.height)

                FittedMenu {
                    id: windowsMenu
                    objectName: "windowsMenu"
                    Instantiator {
                        model: 6
                        delegate: CheckMenuItem {
                            required property int index
                            text: (index + 1) + " windows"
                            marked: view.engine.previewCount === index + 1
                            onTriggered: view.engine.previewCount = index + 1
                        }
                        onObjectAdded: (index, object) => windowsMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => windowsMenu.removeItem(object)
                    }
                }
            }
            ToolbarButton {
                objectName: "previewToggle"
                symbol: "macwindow.on.rectangle"
                on: view.engine.previewMode
                help: "Show outputs as regular windows on this screen"
                onClicked: view.engine.previewMode = !view.engine.previewMode
            }
            ToolbarButton {
                objectName: "saveButton"
                symbol: "square.and.arrow.down"
                help: "Save Session (Ctrl+S)"
                onClicked: view.engine.saveCurrentOrAsk()
            }
        }

        // The show/playlist switch takes the middle of the toolbar.
        SessionTypeSwitch {
            id: sessionTypeSwitch
            objectName: "sessionTypeSwitch"
            anchors.centerIn: parent
            engine: view.engine
        }
    }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: Theme.divider
        }

        SessionSidebar {
            objectName: "sessionSidebar"
            SplitView.minimumWidth: 200
            SplitView.preferredWidth: 230
            SplitView.maximumWidth: 320
            engine: view.engine
            onDeleteRequested: name => view.deleteName = name
        }

        ColumnLayout {
            SplitView.fillWidth: true
            spacing: 0

            ScreensArea {
                objectName: "screensArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                engine: view.engine
            }

            TransportBar {
                objectName: "transportBar"
                Layout.fillWidth: true
                engine: view.engine
            }
        }
    }

    SaveSessionSheet {
        id: saveSheet
        objectName: "saveSheet"
        engine: view.engine
    }

    RemoteSheet {
        id: remoteSheet
        objectName: "remoteSheet"
        engine: view.engine
    }

    Dialog {
        id: deleteConfirmation
        objectName: "deleteConfirmation"

        // The name the dialog was opened with; its delete button passes this one.
        property string presentedName: ""
        readonly property bool wanted: view.deleteName.length > 0

        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: Overlay.overlay
        width: 380
        padding: 20
        title: "Delete Session?"

        onWantedChanged: {
            if (wanted) {
                presentedName = view.deleteName
                open()
            } else {
                close()
            }
        }
        onClosed: view.deleteName = ""

        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Video files are not deleted — only the saved layout."
            color: Theme.secondaryText
        }

        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                id: deleteButton
                objectName: "deleteSessionButton"
                text: "Delete \u201c" + deleteConfirmation.presentedName + "\u201d"
                palette.buttonText: Theme.red
                // The session's name as it is: no markup, no mnemonic.
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: deleteButton.text
                    font: deleteButton.font
                    color: Theme.red
                    elide: Text.ElideMiddle
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    view.engine.deleteSession(deleteConfirmation.presentedName)
                    deleteConfirmation.close()
                }
            }
            onRejected: deleteConfirmation.close()
        }
    }
}
