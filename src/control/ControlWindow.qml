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

    menuBar: AppMenuBar {
        model: window.menuModel
    }

    ControlView {
        id: view
        anchors.fill: parent
        engine: window.engine
    }
}
