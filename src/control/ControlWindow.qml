// The application's one window: the menu bar over the control view, dark, 1180 by 760 at
// first and never smaller than 960 by 600.
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window

    required property QtObject engine
    required property QtObject menuModel
    // Read by the keyboard map: a sheet of the window has the keys.
    readonly property bool sheetOpen: view.sheetOpen

    title: "Vantelo"
    width: 1180
    height: 760
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    color: Theme.windowBackground

    // Closing the control window quits the program, even while preview windows stay open.
    onClosing: Qt.quit()

    menuBar: AppMenuBar {
        model: window.menuModel
    }

    // The menu entries' keyboard shortcuts, active while this window has the focus. Qt Quick's
    // own shortcuts, since those of Qt Widgets ignore windows that hold no widget.
    Item {
        id: shortcuts

        Component {
            id: shortcutComponent
            Shortcut {
                property QtObject entry: null
                sequence: entry ? entry.shortcut : ""
                enabled: entry ? entry.enabled : false
                onActivated: entry.trigger()
            }
        }

        Component.onCompleted: {
            for (const entry of window.menuModel.shortcutEntries)
                shortcutComponent.createObject(shortcuts, { entry: entry })
        }
    }

    ControlView {
        id: view
        anchors.fill: parent
        engine: window.engine
    }
}
