pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// One ambient colour (the colour picker's single-colour form): its sixteen presets, each
// applied at once, and a hexadecimal field applied 150 ms after the last change or by Apply,
// which also closes. The dialog stays open until its close control or a click beside it.
Popup {
    id: dialog

    property string field
    property string title
    property color initialColor: "#60A5FA"
    property var presets: []
    readonly property var texts: Localization.current

    signal colorPicked(string field, color color)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: 360
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onOpened: hex.text = dialog.initialColor.toString().substring(1, 7).toUpperCase()

    function parsed(text) {
        const clean = text.trim().replace(/^#/, "")
        return /^[0-9a-fA-F]{6}$/.test(clean) ? Qt.color("#" + clean) : null
    }

    Timer {
        id: settle
        interval: 150
        onTriggered: { const c = dialog.parsed(hex.text); if (c) dialog.colorPicked(dialog.field, c) }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 40
        blurSigma: 6
        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12
            Row {
                width: parent.width
                Text { width: parent.width - 32; text: dialog.title; font.family: Typography.family; font.pixelSize: Typography.bodyLarge; font.weight: 700; color: Theme.current.primaryTextColor }
                MaterialIcon {
                    objectName: "ambientColorClose"
                    name: "close"; size: 20; color: Theme.current.secondaryTextColor
                    TapHandler { onTapped: dialog.close() }
                }
            }
            Text { text: dialog.texts.text("settingsColorPresets"); font.family: Typography.family; font.pixelSize: Typography.caption; font.weight: 700; color: Theme.current.secondaryTextColor }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: dialog.presets
                    delegate: Rectangle {
                        id: swatch
                        required property color modelData
                        width: 28; height: 28; radius: 14
                        color: modelData
                        border.width: dialog.parsed(hex.text) !== null && Qt.colorEqual(dialog.parsed(hex.text), modelData) ? 2 : 0
                        border.color: Theme.current.primaryTextColor
                        TapHandler {
                            onTapped: {
                                hex.text = swatch.modelData.toString().substring(1, 7).toUpperCase()
                                settle.stop()
                                dialog.colorPicked(dialog.field, swatch.modelData)
                            }
                        }
                    }
                }
            }
            Row {
                spacing: 8
                Rectangle { width: 28; height: 28; radius: 6; anchors.verticalCenter: parent.verticalCenter; color: dialog.parsed(hex.text) ?? "transparent" }
                TextField {
                    id: hex
                    objectName: "ambientColorHex"
                    width: 140
                    placeholderText: "RRGGBB"
                    font.family: "monospace"
                    onTextEdited: settle.restart()
                }
                Button {
                    text: dialog.texts.text("settingsColorApply")
                    onClicked: {
                        settle.stop()
                        const c = dialog.parsed(hex.text)
                        if (c)
                            dialog.colorPicked(dialog.field, c)
                        dialog.close()
                    }
                }
            }
        }
    }
}
