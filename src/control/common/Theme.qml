// Colours and text sizes of the control window (dark appearance).
pragma Singleton
import QtQuick
import Vantelo.Control

QtObject {
    readonly property color windowBackground: "#1e1e1e"
    readonly property color sidebarBackground: "#232325"
    readonly property color toolbarBackground: "#2a2a2c"
    readonly property color barBackground: "#28282a"
    readonly property color divider: "#3a3a3c"
    readonly property color text: "#ececec"
    readonly property color secondaryText: "#98989f"
    // Text of disabled controls and menu entries.
    readonly property color disabledText: "#6e6e6e"
    readonly property color accent: "#0a84ff"
    readonly property color green: "#30d158"
    readonly property color red: "#ff453a"
    readonly property color orange: "#ff9f0a"
    readonly property color controlBackground: "#3a3a3c"
    readonly property color controlHover: "#46464a"
    // The colours that mark a show and a playlist (the session type switch, the playlist panels).
    readonly property color showColor: Qt.rgba(0.3, 0.56, 0.98, 1)
    readonly property color playlistColor: Qt.rgba(0.3, 0.66, 0.74, 1)
    // The brand's two blues (the logo and the wordmark).
    readonly property color brandBlue: Qt.rgba(0.18, 0.44, 0.92, 1)
    readonly property color brandLight: Qt.rgba(0.5, 0.7, 1.0, 1)

    readonly property int title2Size: 17
    readonly property int title3Size: 15
    readonly property int headlineSize: 13
    readonly property int bodySize: 13
    readonly property int calloutSize: 12
    readonly property int captionSize: 11
}
