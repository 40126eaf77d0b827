// One menu of the menu model: its entries become items, separators and submenus in order.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Menu {
    id: menu

    property QtObject entry: null

    title: entry ? entry.title : ""

    // Submenu items line their titles up with the other entries' titles, past the check marks.
    delegate: MenuItem {
        leftPadding: 24
    }

    Component {
        id: separatorComponent
        MenuSeparator {}
    }
    Component {
        id: itemComponent
        AppMenuItem {}
    }

    // The entries are made when the menu first opens: the launch draws the bar's titles only, and
    // making every entry of every menu held up the window's first frame (about 25 ms, profiled).
    property bool built: false
    onAboutToShow: build()

    function build() {
        if (built || !entry)
            return
        built = true
        // As wide as the widest entry with its shortcut, which the menu does not find by itself.
        let widest = 0
        for (const child of entry.entries) {
            if (child.kind === "separator") {
                menu.addItem(separatorComponent.createObject(null))
            } else if (child.kind === "menu") {
                // Owned by this menu: a submenu without a parent belongs to the JavaScript heap,
                // and a garbage collection that frees it leaves this menu a dangling pointer
                // (a crash at quit at the latest).
                const submenu = Qt.createComponent("AppMenu.qml").createObject(menu, { entry: child })
                menu.addMenu(submenu)
            } else {
                const item = itemComponent.createObject(null, { entry: child })
                widest = Math.max(widest, item.implicitWidth)
                menu.addItem(item)
            }
        }
        menu.width = Math.max(menu.implicitWidth, widest + menu.leftPadding + menu.rightPadding)
    }
}
