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

    // Once a menu has closed and no other opened in its place (the pointer moving on to the next
    // title closes one menu and opens the next), the bar goes back to rest, however the menu
    // closed: left in its menus-open mode, it opened menus on mere hover.
    function settle() {
        for (let index = 0; index < count; ++index) {
            const menu = menuAt(index)
            if (menu && menu.visible)
                return
        }
        MenuBarRest.settle(bar)
    }

    Instantiator {
        model: bar.model ? bar.model.menus : []
        delegate: AppMenu {
            required property QtObject modelData
            entry: modelData
            onAboutToShow: bar.model.setMenuOpen(true)
            onAboutToHide: bar.model.setMenuOpen(false)
            onClosed: Qt.callLater(bar.settle)
        }
        onObjectAdded: (index, object) => bar.insertMenu(index, object)
        onObjectRemoved: (index, object) => bar.removeMenu(object)
    }
}
