// The advanced show's row under a card: which monitor shows the video, on which further
// monitors it also shows, and how its picture fills them.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

RowLayout {
    id: row

    required property QtObject engine
    required property QtObject track

    // A removed video may be freed before its card goes: the row then reads nothing of it.
    readonly property var pickerEntries: track ? CardLogic.monitorPicker(engine.targets, track.resolved, track.hasTarget,
                                                                         track.targetName) : []
    readonly property string monitorSelection: track ? CardLogic.monitorSelection(track.resolved, track.hasTarget) : ""
    readonly property var extraEntries: track ? CardLogic.extraMonitorMenu(engine.targets, track.resolved, track.extraResolved) : []
    readonly property string scaling: track?.scaling ?? "fit"
    readonly property var scalingModes: [
        { word: "fit", title: "Fit" }, { word: "fill", title: "Fill" },
        { word: "stretch", title: "Stretch" }, { word: "blurFill", title: "Blur Fill" }
    ]

    // The picker's write side: "none" hides the video, an output's identity shows it there,
    // anything else ("waiting", an output that has gone) changes nothing.
    function chooseMonitor(tag) {
        const choice = CardLogic.chooseMonitor(tag, engine.targets)
        if (choice.action === "unassign")
            engine.unassign(track)
        else if (choice.action === "assign")
            engine.assignTo(track, choice.target)
    }

    function entryOf(entries, tag) {
        for (const entry of entries) {
            if (!entry.divider && entry.tag === tag)
                return entry
        }
        return { text: "", shortText: "" }
    }

    spacing: 8

    PickerButton {
        id: monitorPicker
        objectName: "monitorPicker"
        Layout.fillWidth: true
        Layout.minimumWidth: 60
        symbol: "display"
        text: row.entryOf(row.pickerEntries, row.monitorSelection).text
        shortText: row.entryOf(row.pickerEntries, row.monitorSelection).shortText
        help: "Which monitor shows this video"
        menu: monitorMenu
        onClicked: monitorMenu.popup(monitorPicker, 0, monitorPicker.height)

        EntryMenu {
            id: monitorMenu
            objectName: "monitorMenu"
            entries: row.pickerEntries.map(entry => Object.assign({}, entry, {
                checked: !entry.divider && entry.tag === row.monitorSelection,
                // The waiting entry is a value of the picker too; choosing it changes nothing.
                action: entry.divider ? "" : "choose"
            }))
            onChosen: (entry) => row.chooseMonitor(entry.tag)
        }
    }

    ToolButton {
        id: extraButton
        objectName: "extraMonitorButton"
        focusPolicy: Qt.NoFocus
        implicitWidth: 30
        implicitHeight: 26
        // Hidden while its menu is open, where it would cover the menu's entries.
        ToolTip.visible: hovered && !extraMenu.visible
        ToolTip.text: "Show this same video on more monitors"
        Accessible.name: ToolTip.text
        ToolTip.delay: 600
        contentItem: SymbolIcon {
            objectName: "extraMonitorIcon"
            width: 17
            height: 17
            symbol: !!row.track && row.track.extraResolved.length > 0 ? "rectangle.stack.fill" : "rectangle.stack.badge.plus"
            color: Theme.text
        }
        background: Rectangle {
            radius: 6
            color: extraButton.down ? Theme.controlHover : (extraButton.hovered ? Theme.controlBackground : "transparent")
        }
        onClicked: extraMenu.popup(extraButton, 0, extraButton.height)

        EntryMenu {
            id: extraMenu
            objectName: "extraMonitorMenu"
            entries: row.extraEntries
            onChosen: (entry) => {
                if (entry.action === "showOnAll")
                    row.engine.showOnAllScreens(row.track)
                else if (entry.action === "toggleExtra")
                    row.engine.toggleExtraScreen(row.track, entry.target)
            }
        }
    }

    PickerButton {
        id: scalingPicker
        objectName: "scalingPicker"
        Layout.preferredWidth: 130
        symbol: "aspectratio"
        text: {
            for (const mode of row.scalingModes) {
                if (mode.word === row.scaling)
                    return mode.title
            }
            return "Fit"
        }
        help: "Fit: whole picture \u00b7 Fill: crop to fill \u00b7 Stretch: distort \u00b7 Blur Fill: picture centered on a blurred copy"
        menu: scalingMenu
        onClicked: scalingMenu.popup(scalingPicker, 0, scalingPicker.height)

        EntryMenu {
            id: scalingMenu
            objectName: "scalingMenu"
            entries: row.scalingModes.map(mode => ({
                text: mode.title, action: "scale", divider: false, tag: mode.word,
                checked: mode.word === row.scaling
            }))
            onChosen: (entry) => row.track.scaling = entry.tag
        }
    }
}
