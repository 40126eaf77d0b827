// A menu as wide as its widest entry, up to the width of its window; an entry that still does
// not fit ends in an ellipsis and shows its whole text as a tooltip (CheckMenuItem).
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Menu {
    id: menu

    // The widest entry's own width, measured whenever the menu is about to show.
    property real widestEntry: 0
    readonly property real roomWidth: parent && parent.Window.window ? parent.Window.window.width - 16 : 100000

    width: Math.min(Math.max(implicitWidth, widestEntry + leftPadding + rightPadding), roomWidth)

    function fit() {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            // Before the menu shows, no entry counts as visible yet: a hidden entry has no height.
            const entry = itemAt(i)
            if (entry && entry.height > 0)
                widest = Math.max(widest, entry.implicitWidth)
        }
        widestEntry = widest
    }

    onAboutToShow: fit()
}
