// A rounded rectangle outlined inside its edge with dashes 8 long and 6 apart: the frame of the
// places where videos can be added.
import QtQuick
import QtQuick.Shapes
import Vantelo.Control

Shape {
    id: outline

    property real radius: 14
    property real lineWidth: 1.5
    property color color: Qt.rgba(1, 1, 1, 0.18)

    // The stroke's centre line, half a line inside the edge.
    readonly property real inset: lineWidth / 2
    readonly property real r: Math.max(0, Math.min(radius - inset, (width - lineWidth) / 2, (height - lineWidth) / 2))
    readonly property real rightEdge: width - inset
    readonly property real bottomEdge: height - inset

    ShapePath {
        strokeColor: outline.color
        strokeWidth: outline.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        // In units of the line width.
        dashPattern: [8 / outline.lineWidth, 6 / outline.lineWidth]
        startX: outline.inset + outline.r
        startY: outline.inset

        PathLine { x: outline.rightEdge - outline.r; y: outline.inset }
        PathArc { x: outline.rightEdge; y: outline.inset + outline.r; radiusX: outline.r; radiusY: outline.r }
        PathLine { x: outline.rightEdge; y: outline.bottomEdge - outline.r }
        PathArc { x: outline.rightEdge - outline.r; y: outline.bottomEdge; radiusX: outline.r; radiusY: outline.r }
        PathLine { x: outline.inset + outline.r; y: outline.bottomEdge }
        PathArc { x: outline.inset; y: outline.bottomEdge - outline.r; radiusX: outline.r; radiusY: outline.r }
        PathLine { x: outline.inset; y: outline.inset + outline.r }
        PathArc { x: outline.inset + outline.r; y: outline.inset; radiusX: outline.r; radiusY: outline.r }
    }
}
