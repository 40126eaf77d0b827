// The phone remote's sheet: the remote's switch and, while it is on, the QR code of the remote
// address, the address as text, the access code and "New Code". Shown while the engine's
// showRemoteSheet is set; closing it in any way clears the flag. The QR code comes from the
// program's "remoteqr" image provider; where there is none, the text column stands alone.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantelo.Control

Dialog {
    id: sheet

    property QtObject engine: null
    readonly property bool wanted: engine ? engine.showRemoteSheet : false
    readonly property bool remoteOn: engine ? engine.remoteEnabled : false
    // Switched on but not listening (a busy port): no phone can connect, so no address shows.
    readonly property string failure: engine ? engine.remoteFailure : ""
    readonly property bool listening: remoteOn && failure.length === 0
    // The engine looks the computer's address up at every read: read it again whenever the
    // sheet opens or the remote is switched, so a change of network shows then.
    readonly property string address: engine ? (opened, remoteOn, engine.remoteURL) : ""

    function done() {
        engine.showRemoteSheet = false
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 520
    padding: 22

    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    onClosed: if (engine.showRemoteSheet) engine.showRemoteSheet = false

    contentItem: ColumnLayout {
        spacing: 14
        focus: true
        // Return presses "Done", wherever the focus is in the sheet.
        Keys.onReturnPressed: sheet.done()
        Keys.onEnterPressed: sheet.done()

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolIcon {
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                symbol: "iphone.radiowaves.left.and.right"
            }
            Label {
                Layout.alignment: Qt.AlignVCenter
                text: "Phone Remote"
                font.pixelSize: Theme.title2Size
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Switch {
                id: remoteSwitch
                objectName: "remoteSwitch"
                Layout.alignment: Qt.AlignVCenter
                checked: sheet.remoteOn
                onToggled: sheet.engine.remoteEnabled = checked

                indicator: Rectangle {
                    x: remoteSwitch.leftPadding
                    y: (remoteSwitch.height - height) / 2
                    implicitWidth: 40
                    implicitHeight: 24
                    radius: height / 2
                    color: remoteSwitch.checked ? Theme.accent : Theme.controlBackground
                    border.color: remoteSwitch.visualFocus ? Theme.text : "transparent"

                    Rectangle {
                        x: remoteSwitch.checked ? parent.width - width - 2 : 2
                        y: 2
                        width: parent.height - 4
                        height: width
                        radius: width / 2
                        color: "white"
                        Behavior on x { NumberAnimation { duration: 120 } }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: sheet.listening
            spacing: 18

            Rectangle {
                objectName: "remoteQrPlate"
                Layout.alignment: Qt.AlignTop
                visible: qrCode.status === Image.Ready
                implicitWidth: 170 + 2 * 8
                implicitHeight: 170 + 2 * 8
                radius: 10
                color: "white"

                Image {
                    id: qrCode
                    objectName: "remoteQrCode"
                    anchors.centerIn: parent
                    width: 170
                    height: 170
                    // Hard-edged modules: a blurred edge costs the camera its grip.
                    smooth: false
                    mipmap: false
                    cache: false
                    source: sheet.listening && sheet.address.length > 0
                            ? "image://remoteqr/" + encodeURIComponent(sheet.address) : ""
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 8

                Label {
                    text: "Scan with the phone camera"
                    font.pixelSize: Theme.headlineSize
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "The phone and this computer must be on the same Wi-Fi. The remote opens in the browser \u2014 nothing to install."
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondaryText
                }
                TextEdit {
                    objectName: "remoteAddress"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: sheet.address
                    font.family: "monospace"
                    font.pixelSize: Theme.calloutSize
                    color: Theme.text
                    selectionColor: Theme.accent
                    selectedTextColor: "white"
                }
                RowLayout {
                    spacing: 8
                    Label {
                        Layout.alignment: Qt.AlignVCenter
                        text: "Code"
                        color: Theme.secondaryText
                    }
                    Label {
                        objectName: "remoteCode"
                        Layout.alignment: Qt.AlignVCenter
                        text: sheet.engine ? sheet.engine.remoteCode : ""
                        font.family: "monospace"
                        font.pixelSize: Theme.title3Size
                        font.weight: Font.DemiBold
                    }
                    Button {
                        objectName: "newCodeButton"
                        Layout.alignment: Qt.AlignVCenter
                        text: "New Code"
                        font.pixelSize: Theme.captionSize
                        ToolTip.visible: hovered
                        ToolTip.text: "Phones with the old code will have to scan again"
                        ToolTip.delay: 600
                        onClicked: sheet.engine.newRemoteCode()
                    }
                }
            }
        }

        Label {
            objectName: "remoteFailureText"
            Layout.fillWidth: true
            visible: sheet.remoteOn && !sheet.listening
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: sheet.failure
            font.pixelSize: Theme.calloutSize
            color: Theme.red
        }

        Label {
            objectName: "remoteOffText"
            Layout.fillWidth: true
            visible: !sheet.remoteOn
            wrapMode: Text.WordWrap
            text: "Turn on to control playback, screens and lights from a phone or tablet on the same Wi-Fi."
            color: Theme.secondaryText
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "remoteDoneButton"
                text: "Done"
                highlighted: true
                onClicked: sheet.done()
            }
        }
    }
}
