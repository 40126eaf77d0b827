// One menu of the menu model: its entries become items, separators and submenus in order.
import QtQuick
import QtQuick.Controls

Menu {
    id: menu

    property QtObject entry: null

    title: entry ? entry.title : ""

    Component {
        id: separatorComponent
        MenuSeparator {}
    }
    Component {
        id: itemComponent
        AppMenuItem {}
    }

    Component.onCompleted: {
        if (!entry)
            return
        for (const child of entry.entries) {
            if (child.kind === "separator") {
                menu.addItem(separatorComponent.createObject(null))
            } else if (child.kind === "menu") {
                const submenu = Qt.createComponent("AppMenu.qml").createObject(null, { entry: child })
                menu.addMenu(submenu)
            } else {
                menu.addItem(itemComponent.createObject(null, { entry: child }))
            }
        }
    }
}
