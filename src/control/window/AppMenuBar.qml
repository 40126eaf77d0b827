// The menu bar, drawn from the application's menu model: its menus, their entries and their
// shortcuts all live in the model.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

MenuBar {
    id: bar

    property QtObject model: null

    palette.button: Theme.toolbarBackground
    palette.window: Theme.toolbarBackground

    Instantiator {
        model: bar.model ? bar.model.menus : []
        delegate: AppMenu {
            required property QtObject modelData
            entry: modelData
            onAboutToShow: bar.model.setMenuOpen(true)
            onAboutToHide: bar.model.setMenuOpen(false)
        }
        onObjectAdded: (index, object) => bar.insertMenu(index, object)
        onObjectRemoved: (index, object) => bar.removeMenu(object)
    }
}
