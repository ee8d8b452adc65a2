pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The colour picker of the filter bar, the rule editor and the settings' colour fields: a mode
// (filter bar only), the fuzziness, the chosen colours as chips (in the rule editor each with its
// own fuzziness), the selected asset's colours (or a row of greys, or a field's presets), and a
// custom colour from a saturation and value box, a hue slider and a hexadecimal field. Every
// change is reported; moves in the box and on the slider 150 ms after they stop. In its
// single-colour form (a settings field) only the presets and the custom colour show, and Apply
// takes the colour and closes.
GlassModalContainer {
    id: picker
    objectName: "colorFilterPicker"

    property AppScope scope: null
    property alias initialColors: controller.initialColors
    property alias initialColor: controller.initialColor
    property alias initialMode: controller.initialMode
    property alias initialTolerance: controller.initialTolerance
    property alias initialSelections: controller.initialSelections
    property alias singleColorMode: controller.singleColorMode
    property alias presetColors: controller.presetColors
    property string title: texts.text("colorFilterTitle")
    // Every colour keeps its own fuzziness; the mode is the opener's, so no mode selector.
    property bool perColorTolerance: false
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color accent: Theme.colorScheme.primary
    signal reported(var colors, string mode, int tolerance)
    signal selectionsReported(var selections, string mode)
    signal colorPicked(color color)
    signal closeRequested()

    width: 360
    height: column.implicitHeight + 12
    borderRadius: 16

    // Starts over from the initial values (a dialog that keeps the picker between openings).
    function restart() { controller.restart() }

    ColorPickerController {
        id: controller
        assetId: picker.scope && picker.scope.selectedAsset ? picker.scope.selectedAsset.assetId : ""
        onReported: (colors, mode, tolerance) => picker.reported(colors, mode, tolerance)
        onSelectionsReported: (selections, mode) => picker.selectionsReported(selections, mode)
        onColorPicked: color => picker.colorPicked(color)
        onApplied: picker.closeRequested()
    }

    component SectionTitle: Text {
        leftPadding: 14
        font.family: Typography.family
        font.pixelSize: 10
        font.weight: 600
        font.letterSpacing: 0.6
        color: Colors.withAlpha(picker.ink, 0.55)
    }

    Column {
        id: column
        width: parent.width
        spacing: 8
        PickerHeader {
            width: parent.width
            title: picker.title
            onCloseRequested: picker.closeRequested()
        }
        Row {
            x: 12
            spacing: 6
            visible: !picker.perColorTolerance && !picker.singleColorMode
            Repeater {
                model: [["any", "colorModeAny"], ["all", "colorModeAll"], ["exclude", "colorModeExclude"]]
                delegate: HoverBox {
                    id: modeOption
                    required property var modelData
                    readonly property bool selected: controller.mode === modelData[0]
                    objectName: "colorMode_" + modelData[0]
                    width: (picker.width - 36) / 3
                    height: 30
                    borderRadius: 8
                    tapAction: () => controller.setMode(modeOption.modelData[0])
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: modeOption.selected ? picker.accent : Colors.withAlpha(picker.ink, 0.06)
                    }
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: picker.texts.text(modeOption.modelData[1])
                        font.family: Typography.family
                        font.pixelSize: 11
                        font.weight: modeOption.selected ? 700 : 400
                        color: modeOption.selected ? Theme.colorScheme.onPrimary : picker.ink
                    }
                }
            }
        }
        Item {
            x: 14
            width: parent.width - 28
            height: 44
            visible: !picker.singleColorMode
            Text {
                text: picker.texts.text("colorFuzziness")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: picker.ink
            }
            Text {
                anchors.right: parent.right
                text: String(controller.tolerance)
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Colors.withAlpha(picker.ink, 0.7)
            }
            Slider {
                objectName: "colorTolerance"
                y: 16
                width: parent.width
                from: 0
                to: 100
                stepSize: 5
                value: controller.tolerance
                onMoved: controller.setTolerance(value)
            }
        }
        Flow {
            x: 12
            width: parent.width - 24
            spacing: 6
            visible: controller.chosen.length > 0 && !picker.singleColorMode
            Repeater {
                model: controller.chosen
                delegate: HoverBox {
                    id: colorChip
                    required property color modelData
                    required property int index
                    objectName: "chosen_" + chipText.text
                    width: chipRow.implicitWidth + 16
                    height: 26
                    borderRadius: 13
                    hoverColor: Colors.withAlpha(Theme.colorScheme.error, 0.15)
                    tapAction: () => controller.removeChosen(colorChip.modelData)
                    Rectangle {
                        anchors.fill: parent
                        radius: 13
                        color: Colors.withAlpha(picker.ink, 0.06)
                    }
                    Row {
                        id: chipRow
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Rectangle { width: 12; height: 12; radius: 6; color: colorChip.modelData; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            id: chipText
                            anchors.verticalCenter: parent.verticalCenter
                            text: "#" + controller.hexOf(colorChip.modelData)
                                  + (picker.perColorTolerance ? " · ±" + controller.chosenTolerances[colorChip.index] : "")
                            font.family: Typography.monoFamily
                            font.pixelSize: 11
                            color: picker.ink
                        }
                        MaterialIcon { name: "close"; size: 12; color: Colors.withAlpha(picker.ink, 0.6); anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
        SectionTitle { text: picker.texts.text(picker.singleColorMode ? "settingsColorPresets" : "colorDocumentColors").toUpperCase() }
        ListView {
            x: 12
            width: parent.width - 24
            height: 32
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            model: controller.readyColors
            delegate: QuontaTooltip {
                id: ready
                required property color modelData
                readonly property bool selected: controller.hexText === controller.hexOf(modelData)
                objectName: "ready_" + controller.hexOf(modelData)
                width: 28
                height: 28
                message: "#" + controller.hexOf(modelData)
                HoverBox {
                    anchors.fill: parent
                    borderRadius: 14
                    hoverScale: 1.1
                    tapAction: () => controller.pickReady(ready.modelData)
                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: ready.modelData
                        border.width: ready.selected ? 2 : 1
                        border.color: ready.selected ? picker.accent : Colors.withAlpha(picker.ink, 0.2)
                    }
                    MaterialIcon {
                        objectName: "readyCheck"
                        anchors.centerIn: parent
                        visible: ready.selected
                        name: "check"
                        size: 16
                        color: controller.isLight(ready.modelData) ? "black" : "white"
                    }
                }
            }
        }
        SectionTitle { text: picker.texts.text("colorCustomColor").toUpperCase() }
        Item {
            x: 12
            width: parent.width - 24
            height: 220
            // Saturation across, value down, over the current hue.
            Rectangle {
                id: box
                objectName: "colorBox"
                width: parent.width
                height: 220 - 24 - 44
                radius: 8
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "white" }
                    GradientStop { position: 1; color: Qt.hsva(controller.hue / 360, 1, 1, 1) }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    gradient: Gradient {
                        GradientStop { position: 0; color: Colors.shade(0) }
                        GradientStop { position: 1; color: Colors.shade(1) }
                    }
                }
                Rectangle {
                    x: Math.max(0, Math.min(box.width, controller.saturation * box.width)) - 7
                    y: Math.max(0, Math.min(box.height, (1 - controller.value) * box.height)) - 7
                    width: 14
                    height: 14
                    radius: 7
                    color: "transparent"
                    border.width: 2
                    border.color: Colors.light(1)
                }
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    function move(mouse) {
                        controller.moveInBox(mouse.x / width, 1 - mouse.y / height)
                    }
                    onPressed: mouse => move(mouse)
                    onPositionChanged: mouse => move(mouse)
                }
            }
            Rectangle {
                id: hue
                objectName: "hueSlider"
                y: box.height + 8
                width: parent.width
                height: 14
                radius: 7
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0 / 6; color: "#FF0000" }
                    GradientStop { position: 1 / 6; color: "#FFFF00" }
                    GradientStop { position: 2 / 6; color: "#00FF00" }
                    GradientStop { position: 3 / 6; color: "#00FFFF" }
                    GradientStop { position: 4 / 6; color: "#0000FF" }
                    GradientStop { position: 5 / 6; color: "#FF00FF" }
                    GradientStop { position: 6 / 6; color: "#FF0000" }
                }
                Rectangle {
                    x: Math.max(0, Math.min(hue.width - 14, controller.hue / 360 * hue.width - 7))
                    width: 14
                    height: 14
                    radius: 7
                    color: "transparent"
                    border.width: 2
                    border.color: Colors.light(1)
                }
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    onPressed: mouse => controller.moveHue(mouse.x / width * 360)
                    onPositionChanged: mouse => controller.moveHue(mouse.x / width * 360)
                }
            }
            Row {
                y: hue.y + hue.height + 10
                spacing: 8
                Rectangle {
                    width: 32
                    height: 32
                    radius: 6
                    color: controller.current
                    border.width: 1
                    border.color: Colors.withAlpha(picker.ink, 0.2)
                }
                TextField {
                    id: hexField
                    objectName: "hexField"
                    width: 140
                    height: 32
                    text: controller.hexText
                    placeholderText: "RRGGBB"
                    font.family: Typography.monoFamily
                    font.pixelSize: 13
                    color: picker.ink
                    background: Rectangle { radius: 6; color: Theme.tokens.inputIdleColor }
                    onAccepted: controller.submitHex(text)
                }
                QuontaButton {
                    objectName: "colorAdd"
                    label: picker.texts.text(picker.singleColorMode ? "settingsColorApply" : "colorAdd")
                    icon: picker.singleColorMode ? "check" : "add"
                    topPadding: 6
                    bottomPadding: 6
                    action: () => controller.addCurrent()
                }
            }
        }
    }
}
