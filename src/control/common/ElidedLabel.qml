// One line of plain text cut with an ellipsis at its end when it does not fit, never leaving a
// dot, a space or a separator just before the ellipsis (a file's "smpte.…" reads as a doubled
// ellipsis). `truncated` tells whether it was cut, so that its owner can show the whole text.
import QtQuick
import Vantelo.Control

Text {
    id: label

    property string fullText: ""
    readonly property bool truncated: metrics.elidedText !== fullText
    // The width the whole text needs. Measured apart from the eliding: a TextMetrics tells every
    // measure changed whenever its elide width does, so a width taken from that one would depend
    // on the label's own width (a binding loop in an owner whose size follows this width).
    readonly property real fullWidth: Math.ceil(whole.advanceWidth)

    text: truncated ? metrics.elidedText.replace(/[\s.\u00b7\u2014\u2013,;:\-]+\u2026$/, "\u2026") : fullText
    textFormat: Text.PlainText
    maximumLineCount: 1

    TextMetrics {
        id: whole
        text: label.fullText
        font: label.font
    }
    TextMetrics {
        id: metrics
        text: label.fullText
        font: label.font
        elide: Text.ElideRight
        elideWidth: Math.max(0, label.width)
    }
}
