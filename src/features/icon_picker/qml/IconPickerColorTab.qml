pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.IconPicker

// The colour tab: theme colour keys, presets and the no-colour swatch, then a free colour from
// the saturation/value box, the hue and alpha sliders and the hexadecimal field.
Flickable {
    id: root

    property IconPickerController controller: null
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // The box and the sliders keep their drags (preventStealing); elsewhere the tab scrolls.
    ScrollBar.vertical: ScrollBar {}

    component SectionLabel: Text {
        font.family: Typography.family
        font.pixelSize: 10
        font.weight: 700
        font.letterSpacing: 0.8
        color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.7)
    }

    Column {
        id: column
        width: root.width
        spacing: 8

        SectionLabel { text: root.texts.text("colorTabTheme").toUpperCase() }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: root.controller ? root.controller.themeChips : null
                ThemeColorChip {
                    id: chip
                    required property string key
                    required property string name
                    required property color swatch
                    objectName: "themeChip_" + key
                    chipColor: chip.swatch
                    label: chip.name
                    selected: root.controller !== null && root.controller.themeColorKey === chip.key
                    onTapped: root.controller.selectThemeColor(chip.key)
                }
            }
        }
        Item { width: 1; height: 8 }
        SectionLabel { text: root.texts.text("colorTabPresets").toUpperCase() }
        Flow {
            width: parent.width
            spacing: 8
            ColorSwatch {
                objectName: "noColorSwatch"
                clear: true
                selected: root.controller !== null && root.controller.noColor
                onTapped: root.controller.clearColor()
            }
            Repeater {
                model: root.controller ? root.controller.presets : []
                ColorSwatch {
                    required property color modelData
                    required property int index
                    objectName: "preset_" + index
                    swatchColor: modelData
                    selected: root.controller !== null && !root.controller.noColor && root.controller.themeColorKey === ""
                        && Qt.colorEqual(root.controller.hsvColor, modelData)
                    onTapped: root.controller.setColor(modelData)
                }
            }
        }
        Item { width: 1; height: 8 }
        SectionLabel { text: root.texts.text("colorTabCustom").toUpperCase() }

        // Saturation from left to right, value from top to bottom, on the pure hue.
        Rectangle {
            id: box
            objectName: "satValBox"
            width: parent.width
            height: 200
            radius: 10
            clip: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "white" }
                GradientStop { position: 1; color: Qt.hsva(root.controller ? root.controller.hue / 360 % 1 : 0, 1, 1, 1) }
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: "black" }
                }
            }
            Rectangle {
                width: 16
                height: 16
                radius: 8
                color: "transparent"
                border.width: 2
                border.color: "white"
                x: root.controller ? Math.max(0, Math.min(box.width - 16, root.controller.saturation * box.width - 8)) : 0
                y: root.controller ? Math.max(0, Math.min(box.height - 16, (1 - root.controller.value) * box.height - 8)) : 0
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                function pick(mouse) {
                    const c = root.controller
                    c.setHsv(c.hue, mouse.x / box.width, 1 - mouse.y / box.height, c.alpha)
                }
                onPressed: (mouse) => pick(mouse)
                onPositionChanged: (mouse) => pick(mouse)
            }
        }
        Rectangle {
            id: hueBar
            objectName: "hueSlider"
            width: parent.width
            height: 22
            radius: 10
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
                width: 20
                height: 20
                radius: 10
                anchors.verticalCenter: parent.verticalCenter
                x: root.controller ? Math.max(0, Math.min(hueBar.width - 20, root.controller.hue / 360 * hueBar.width - 10)) : 0
                color: "white"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.12)
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                function pick(mouse) {
                    const c = root.controller
                    c.setHsv(mouse.x / hueBar.width * 360, c.saturation, c.value, c.alpha)
                }
                onPressed: (mouse) => pick(mouse)
                onPositionChanged: (mouse) => pick(mouse)
            }
        }
        Rectangle {
            id: alphaBar
            objectName: "alphaSlider"
            width: parent.width
            height: 22
            radius: 10
            color: "#E0E0E0"
            Rectangle {
                id: alphaFill
                anchors.fill: parent
                radius: 10
                readonly property color base: root.controller ? root.controller.hsvColor : "black"
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(alphaFill.base.r, alphaFill.base.g, alphaFill.base.b, 0) }
                    GradientStop { position: 1; color: Qt.rgba(alphaFill.base.r, alphaFill.base.g, alphaFill.base.b, 1) }
                }
            }
            Rectangle {
                width: 20
                height: 20
                radius: 10
                anchors.verticalCenter: parent.verticalCenter
                x: root.controller ? Math.max(0, Math.min(alphaBar.width - 20, root.controller.alpha * alphaBar.width - 10)) : 0
                color: "white"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.12)
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                function pick(mouse) {
                    const c = root.controller
                    c.setHsv(c.hue, c.saturation, c.value, mouse.x / alphaBar.width)
                }
                onPressed: (mouse) => pick(mouse)
                onPositionChanged: (mouse) => pick(mouse)
            }
        }
        Item { width: 1; height: 2 }
        Row {
            spacing: 10
            Rectangle {
                objectName: "colorPreview"
                width: 40
                height: 40
                radius: 20
                color: root.controller === null || root.controller.noColor ? Qt.rgba(0, 0, 0, 0.12) : root.controller.hsvColor
                border.width: 1
                border.color: Colors.withAlpha(root.scheme.outlineVariant, 0.5)
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: root.controller !== null && root.controller.noColor
                    name: "block"
                    size: 20
                    color: "#9E9E9E"
                }
            }
            TextField {
                id: hexField
                objectName: "hexField"
                anchors.verticalCenter: parent.verticalCenter
                width: (column.width - 50) / 2
                leftPadding: 28
                placeholderText: "AARRGGBB"
                placeholderTextColor: Theme.current.secondaryTextColor
                font.family: "monospace"
                font.pixelSize: 13
                font.weight: 600
                color: Theme.current.primaryTextColor
                selectByMouse: true
                text: root.controller ? root.controller.hexText : ""
                // A text that is no colour is left as typed and changes nothing.
                onAccepted: root.controller.submitHex(text)
                background: Rectangle {
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: hexField.activeFocus ? root.scheme.primary : Colors.withAlpha(root.scheme.outlineVariant, 0.5)
                    MaterialIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        name: "tag"
                        size: 13
                        color: root.scheme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
