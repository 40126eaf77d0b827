// The control window's icons, drawn from paths on a 24-unit grid and named after the symbols
// they stand for ("play.fill", "gobackward.5", ...). Outlined symbols are stroked, ".fill" ones
// filled.
import QtQuick

Canvas {
    id: icon

    property string symbol: ""
    property color color: Theme.text
    // Stroke width in grid units; heavier weights draw thicker.
    property real weight: 1.8

    implicitWidth: 18
    implicitHeight: 18

    readonly property var paths: ({
        "play.fill": "M7.5 4.5 L19.5 12 L7.5 19.5 Z",
        "pause.fill": "M6.5 4.5 H10.5 V19.5 H6.5 Z M13.5 4.5 H17.5 V19.5 H13.5 Z",
        "backward.end.fill": "M5 5 H7.5 V19 H5 Z M19 5 V19 L8.5 12 Z",
        "stop.fill": "M6 6 H18 V18 H6 Z",
        "moon.fill": "M19.5 14.5 A8 8 0 1 1 9.5 4.5 A6.5 6.5 0 0 0 19.5 14.5 Z",
        "moon": "M19.5 14.5 A8 8 0 1 1 9.5 4.5 A6.5 6.5 0 0 0 19.5 14.5 Z",
        "repeat": "M4 12 V9.5 A3 3 0 0 1 7 6.5 H19 M16 3.5 L19 6.5 L16 9.5 M20 12 V14.5 A3 3 0 0 1 17 17.5 H5 M8 20.5 L5 17.5 L8 14.5",
        "gobackward.5": "M5 13 A7 7 0 1 0 12 6 H9.5 M11.5 3.5 L9 6 L11.5 8.5",
        "goforward.5": "M19 13 A7 7 0 1 1 12 6 H14.5 M12.5 3.5 L15 6 L12.5 8.5",
        "plus": "M12 5 V19 M5 12 H19",
        "phone": "M8.5 3 H15.5 A1.5 1.5 0 0 1 17 4.5 V19.5 A1.5 1.5 0 0 1 15.5 21 H8.5 A1.5 1.5 0 0 1 7 19.5 V4.5 A1.5 1.5 0 0 1 8.5 3 Z M11 18 H13",
        "phone.waves": "M9.5 5 H14.5 A1.2 1.2 0 0 1 15.7 6.2 V17.8 A1.2 1.2 0 0 1 14.5 19 H9.5 A1.2 1.2 0 0 1 8.3 17.8 V6.2 A1.2 1.2 0 0 1 9.5 5 Z M11.2 16.5 H12.8 M5.5 8.5 A6 6 0 0 0 5.5 15.5 M3 6.5 A9 9 0 0 0 3 17.5 M18.5 8.5 A6 6 0 0 1 18.5 15.5 M21 6.5 A9 9 0 0 1 21 17.5",
        "windows": "M8 4 H20 V14 H8 Z M8 7 H20 M4.5 8 V19.5 H16",
        "save": "M12 3.5 V14.5 M8 10.5 L12 14.5 L16 10.5 M5 13.5 V20 H19 V13.5",
        "flag": "M6.5 21 V3.5 M6.5 4 H17.5 L15 8.25 L17.5 12.5 H6.5",
        "film": "M5 3.5 H19 V20.5 H5 Z M9 3.5 V20.5 M15 3.5 V20.5 M5 8 H9 M5 12 H9 M5 16 H9 M15 8 H19 M15 12 H19 M15 16 H19",
        "minus.magnifyingglass": "M10.5 4 A6.5 6.5 0 1 0 10.5 17 A6.5 6.5 0 1 0 10.5 4 Z M15.5 15.5 L20.5 20.5 M7.5 10.5 H13.5",
        "plus.magnifyingglass": "M10.5 4 A6.5 6.5 0 1 0 10.5 17 A6.5 6.5 0 1 0 10.5 4 Z M15.5 15.5 L20.5 20.5 M7.5 10.5 H13.5 M10.5 7.5 V13.5",
        "broadcast": "M12 10.5 A1.5 1.5 0 1 0 12 13.5 A1.5 1.5 0 1 0 12 10.5 Z M8.5 8.5 A5 5 0 0 0 8.5 15.5 M15.5 8.5 A5 5 0 0 1 15.5 15.5 M5.5 5.5 A9 9 0 0 0 5.5 18.5 M18.5 5.5 A9 9 0 0 1 18.5 18.5",
        "screens.slash": "M3.5 6 H16.5 V15 H3.5 Z M7.5 18.5 H20.5 V9.5 M3 3 L21 21",
        "checkmark": "M5 12.5 L9.5 17 L19 7",
        "chevron.down": "M7 10 L12 15 L17 10"
    })
    // Symbols whose number is drawn inside the arrow.
    readonly property var labels: ({ "gobackward.5": "5", "goforward.5": "5" })

    onSymbolChanged: requestPaint()
    onColorChanged: requestPaint()
    onWeightChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const path = paths[symbol]
        if (!path || width <= 0 || height <= 0)
            return
        ctx.save()
        ctx.scale(width / 24, height / 24)
        ctx.strokeStyle = color
        ctx.fillStyle = color
        ctx.lineWidth = weight
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.path = path
        if (symbol.endsWith(".fill"))
            ctx.fill()
        else
            ctx.stroke()
        const label = labels[symbol]
        if (label) {
            ctx.font = "bold 8px sans-serif"
            ctx.textAlign = "center"
            ctx.textBaseline = "middle"
            ctx.fillText(label, 12, 13.5)
        }
        ctx.restore()
    }
}
