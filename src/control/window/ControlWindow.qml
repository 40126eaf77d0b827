// The application's one window: the menu bar over the control view, dark, 1180 by 760 at
// first and never smaller than 960 by 600.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

ApplicationWindow {
    id: window

    required property QtObject engine
    required property QtObject menuModel
    // Read by the keyboard map: a sheet of the window has the keys.
    readonly property bool sheetOpen: view.sheetOpen

    // The session's name first, as task bars and window switchers show it.
    title: view.windowTitle + " \u2014 Vantelo"
    width: 1180
    height: 760
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    color: Theme.windowBackground

    // Set on the window, so that every control and popup inherits it; the style's defaults for
    // menus and tooltips would otherwise stay light.
    palette.window: "#1e1e1e"
    palette.windowText: Theme.text
    palette.base: "#2a2a2c"
    palette.alternateBase: "#232325"
    palette.text: Theme.text
    palette.button: "#2d2d2f"
    palette.buttonText: Theme.text
    palette.light: "#3c3c3e"
    palette.midlight: "#333335"
    palette.mid: "#28282a"
    palette.dark: "#141414"
    palette.shadow: "#000000"
    palette.highlight: Theme.accent
    palette.highlightedText: "#ffffff"
    palette.toolTipBase: "#2b2b2d"
    palette.toolTipText: Theme.text
    palette.placeholderText: "#7a7a7a"
    // The colours above are set for every group, the disabled one included, whenever their
    // bindings run; the disabled texts are set after them, or disabled controls look enabled.
    // The same for the colours the style fills controls with (a slider's groove and knob), so a
    // disabled slider is dimmed as well.
    Component.onCompleted: {
        palette.disabled.text = Theme.disabledText
        palette.disabled.windowText = Theme.disabledText
        palette.disabled.buttonText = Theme.disabledText
        palette.disabled.highlight = Theme.controlHover
        palette.disabled.button = "#262628"
        // Every hover tooltip of the window is this one shared tooltip; some carry names of
        // sessions, videos, monitors or light buttons, which are shown as typed, never as markup.
        // (Reached through an item of the window: the attached tooltip belongs to items.)
        const tipText = shortcuts.ToolTip.toolTip.contentItem
        if (tipText && tipText.textFormat !== undefined)
            tipText.textFormat = Text.PlainText
    }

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
