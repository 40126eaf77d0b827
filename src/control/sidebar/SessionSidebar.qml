// The left column: the built-in demo and the saved sessions of the open kind, the open one
// selected. A click or Return on a row opens it (the arrow keys only move the cursor); a saved
// session's context menu opens or deletes it; the bottom bar makes, saves, imports and exports
// sessions. Deleting is only asked for here: the control view confirms it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Rectangle {
    id: sidebar

    required property QtObject engine
    // The bottom bar and "Delete Session…" exist except in the simple show view.
    readonly property bool editingAllowed: !engine.simpleMode || engine.isPlaylist
    readonly property string demoName: engine.isPlaylist ? "Demo Playlist" : "Demo Show"
    readonly property string sessionsTitle: engine.isPlaylist ? "Playlists" : "Shows"
    // The demo first, then the saved sessions of the open kind in the engine's order.
    readonly property var rows: [demoName].concat(engine.visibleSessionNames)

    // A row's "Delete Session…": the control view asks before anything is deleted.
    signal deleteRequested(string name)

    // Opens the chosen session unless it is the open one.
    function select(name) {
        if (name.length === 0 || name === engine.sessionName)
            return
        engine.loadSession(name)
    }

    // The keyboard cursor (the outlined row) goes to the open session whenever the open session
    // or the rows change, so that after a save under a new name or the deletion of the open
    // session no second row looks selected; with none open, no row is outlined. The arrow keys
    // move it freely in between. Later than the change itself, as the list takes a new model
    // (and sets its cursor) in the same notification.
    function cursorToSelection() {
        list.currentIndex = rows.indexOf(engine.sessionName)
    }
    onRowsChanged: Qt.callLater(cursorToSelection)
    Component.onCompleted: cursorToSelection()
    Connections {
        target: sidebar.engine
        function onSessionNameChanged() { Qt.callLater(sidebar.cursorToSelection) }
    }

    color: Theme.sidebarBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BrandHeader {
            id: brand
            Layout.fillWidth: true
        }

        ListView {
            id: list
            objectName: "sessionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sidebar.rows
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            ScrollBar.vertical: ContentScrollBar { objectName: "sessionsScrollBar" }

            Keys.onReturnPressed: sidebar.select(sidebar.rows[currentIndex])
            Keys.onEnterPressed: sidebar.select(sidebar.rows[currentIndex])

            delegate: Column {
                id: entry

                required property int index
                required property string modelData
                readonly property bool demo: index === 0
                readonly property bool selected: modelData === sidebar.engine.sessionName

                width: ListView.view.width

                Text {
                    objectName: entry.demo ? "demoSectionTitle" : "sessionsSectionTitle"
                    visible: entry.index <= 1
                    leftPadding: 16
                    topPadding: entry.demo ? 6 : 12
                    bottomPadding: 4
                    text: entry.demo ? "Demo" : sidebar.sessionsTitle
                    font.pixelSize: Theme.captionSize
                    font.bold: true
                    color: Theme.secondaryText
                }

                Rectangle {
                    id: row
                    objectName: entry.demo ? "demoRow" : "sessionRow"
                    property string name: entry.modelData
                    readonly property bool selected: entry.selected
                    // The row a context menu is open for is outlined while the menu stands.
                    readonly property bool menuTarget: rowMenu.visible && rowMenu.name === entry.modelData
                    // The keyboard cursor is outlined while the list has the focus.
                    readonly property bool cursor: list.activeFocus && list.currentIndex === entry.index
                    readonly property string help: entry.demo ? "Built-in demo \u2014 always here, can\u2019t be changed or deleted" : ""

                    x: 8
                    width: entry.width - 16
                    height: 28
                    radius: 6
                    color: entry.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.55)
                         : menuTarget ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
                         : hover.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
                    border.width: menuTarget ? 2 : cursor ? 1 : 0
                    border.color: Theme.accent

                    HoverHandler { id: hover }
                    ToolTip.visible: hover.hovered && help.length > 0
                    ToolTip.text: help
                    ToolTip.delay: 600

                    Row {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 16
                        spacing: 7
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            symbol: entry.demo ? "sparkles" : "play.rectangle.on.rectangle"
                            color: entry.selected ? "white" : Theme.accent
                        }
                        Text {
                            objectName: "rowTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 23
                            textFormat: Text.PlainText
                            text: entry.modelData
                            elide: Text.ElideRight
                            font.pixelSize: Theme.bodySize
                            color: entry.selected ? "white" : Theme.text
                        }
                    }

                    TapHandler {
                        acceptedButtons: Qt.LeftButton
                        onTapped: {
                            list.currentIndex = entry.index
                            list.forceActiveFocus()
                            sidebar.select(entry.modelData)
                        }
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        enabled: !entry.demo
                        onTapped: {
                            list.currentIndex = entry.index
                            rowMenu.name = entry.modelData
                            rowMenu.popup()
                        }
                    }
                }
            }

            // The saved sessions' title stays when there is none.
            footer: Text {
                objectName: "emptySectionTitle"
                visible: sidebar.rows.length === 1
                height: visible ? implicitHeight : 0
                leftPadding: 16
                topPadding: 12
                text: sidebar.sessionsTitle
                font.pixelSize: Theme.captionSize
                font.bold: true
                color: Theme.secondaryText
            }
        }

        Column {
            objectName: "sidebarBottomBar"
            Layout.fillWidth: true
            visible: sidebar.editingAllowed
            topPadding: 12
            bottomPadding: 12
            spacing: 8

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.divider
            }
            Repeater {
                model: [
                    { name: "newSessionButton", label: "New Session", symbol: "doc.badge.plus",
                      help: "Start an empty session (Ctrl+N) \u2014 the open one is saved first" },
                    { name: "saveAsNewButton", label: "Save as New", symbol: "plus.circle", help: "" },
                    { name: "importButton", label: "Import\u2026", symbol: "square.and.arrow.down.on.square",
                      help: "Import a .hlvsession file (Ctrl+Shift+O)" },
                    { name: "exportButton", label: "Export\u2026", symbol: "square.and.arrow.up",
                      help: "Export the open session to a file (Ctrl+Shift+E)" }
                ]
                delegate: ToolbarButton {
                    required property var modelData
                    x: 12
                    width: parent.width - 24
                    objectName: modelData.name
                    symbol: modelData.symbol
                    label: modelData.label
                    help: modelData.help
                    enabled: modelData.name !== "exportButton" || sidebar.engine.sessionName.length > 0
                    onClicked: {
                        if (modelData.name === "newSessionButton")
                            sidebar.engine.newSession()
                        else if (modelData.name === "saveAsNewButton")
                            sidebar.engine.showSaveAsSheet = true
                        else if (modelData.name === "importButton")
                            sidebar.engine.importSession()
                        else
                            sidebar.engine.exportSession()
                    }
                }
            }
        }
    }

    // Nothing saved of this kind: drawn over the header and the list.
    Column {
        objectName: "noSessionsOverlay"
        visible: sidebar.engine.visibleSessionNames.length === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: (list.y + list.height - height) / 2
        width: parent.width - 32
        spacing: 6

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            symbol: "tray"
            color: Theme.secondaryText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: sidebar.engine.isPlaylist ? "No Playlists" : "No Shows"
            font.pixelSize: Theme.headlineSize
            font.bold: true
            color: Theme.secondaryText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Arrange videos and press Ctrl+S"
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }

    FittedMenu {
        id: rowMenu
        objectName: "sessionRowMenu"

        property string name: ""

        MenuItem {
            text: "Open"
            // Also for the open session: it is read again from its file.
            onTriggered: sidebar.engine.loadSession(rowMenu.name)
        }
        MenuSeparator {
            visible: sidebar.editingAllowed
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            text: "Delete Session\u2026"
            visible: sidebar.editingAllowed
            height: visible ? implicitHeight : 0
            palette.text: Theme.red
            palette.windowText: Theme.red
            onTriggered: sidebar.deleteRequested(rowMenu.name)
        }
    }
}
