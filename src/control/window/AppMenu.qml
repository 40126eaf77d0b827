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
        // Every entry is owned by this menu: an object made without a parent belongs to the
        // JavaScript heap, and the first garbage collection frees it, which takes it out of the
        // menu (or, for a submenu, leaves the menu a dangling pointer).
        let widest = 0
        for (const child of entry.entries) {
            if (child.kind === "separator") {
                menu.addItem(separatorComponent.createObject(menu.contentItem))
            } else if (child.kind === "menu") {
                const submenu = Qt.createComponent("AppMenu.qml").createObject(menu, { entry: child })
                menu.addMenu(submenu)
            } else {
                const item = itemComponent.createObject(menu.contentItem, { entry: child })
                widest = Math.max(widest, item.implicitWidth)
                menu.addItem(item)
            }
        }
        menu.width = Math.max(menu.implicitWidth, widest + menu.leftPadding + menu.rightPadding)
    }
}
