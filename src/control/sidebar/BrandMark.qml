// The logo: a play triangle cut into three vertical slices (white, light blue, blue), drawn in a
// square of `size`. The slices' outlines come from PlaySlice.
import QtQuick
import QtQuick.Shapes
import Vantelo.Control

Shape {
    id: mark

    property real size: 20

    width: size
    height: size
    // Smooth edges on the GPU renderer too.
    layer.enabled: true
    layer.samples: 4
    Accessible.ignored: true

    ShapePath {
        fillColor: "white"
        strokeColor: "transparent"
        PathPolyline { path: PlaySlice.outline(0.08, 0.36, mark.size, mark.size) }
    }
    ShapePath {
        fillColor: Theme.brandLight
        strokeColor: "transparent"
        PathPolyline { path: PlaySlice.outline(0.42, 0.64, mark.size, mark.size) }
    }
    ShapePath {
        fillColor: Theme.brandBlue
        strokeColor: "transparent"
        PathPolyline { path: PlaySlice.outline(0.70, 0.92, mark.size, mark.size) }
    }
}
