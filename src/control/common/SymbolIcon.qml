// An icon of the control window, named by its system symbol ("play.fill", "gobackward.5", ...)
// and drawn as the symbol's glyph from the icon font; the table of glyphs is SymbolGlyphs.cpp.
// The glyph fills the smaller side of the item.
import QtQuick
import Vantelo.Control

Item {
    id: icon

    property string symbol: ""
    property color color: Theme.text

    implicitWidth: 18
    implicitHeight: 18

    Text {
        anchors.centerIn: parent
        text: Symbols.glyph(icon.symbol)
        color: icon.color
        font.family: Symbols.fontFamily
        font.pixelSize: Math.max(1, Math.min(icon.width, icon.height))
        renderType: Text.QtRendering
    }
}
