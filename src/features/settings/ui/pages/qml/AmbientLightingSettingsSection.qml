pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.SettingsPages
import Quonta.Widgets

// The ambient lighting of the current theme: a preset, and for "custom" three sliders that
// preview while dragged and store when the drag ends, and two colours.
Column {
    id: section

    property SettingsContext context: null
    readonly property var texts: Localization.current
    readonly property alias pageState: pst

    spacing: 10

    AppearancePageState { id: pst; context: section.context }

    function v(field) { pst.revision; return pst.value(field) }
    function t(key) { return section.texts.text(key) }

    component LightingSlider: Row {
        id: row
        required property string field
        required property string label
        required property real from
        required property real to
        spacing: 12
        Text { width: 140; anchors.verticalCenter: parent.verticalCenter; text: row.label; font.family: Typography.family; font.pixelSize: Typography.body; color: Theme.current.primaryTextColor }
        Slider {
            id: slider
            objectName: "ambientSlider:" + row.field
            width: Math.max(120, section.width - 140 - 60 - 24)
            from: row.from
            to: row.to
            value: section.v(row.field)
            onMoved: pst.change(row.field, value, false)
            onPressedChanged: if (!pressed) { pst.change(row.field, value, true); value = Qt.binding(() => section.v(row.field)) }
        }
        Text { anchors.verticalCenter: parent.verticalCenter; text: Math.round((slider.pressed ? slider.value : section.v(row.field)) * 100) + "%"; font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.secondaryTextColor }
    }
    component ColorControl: QuontaButton {
        id: control
        required property string field
        required property string title
        property color fallback
        readonly property color shown: { const c = section.v(control.field); return c !== undefined && c !== null ? c : control.fallback }
        objectName: "ambientColor:" + field
        variant: QuontaButton.Variant.Secondary
        topPadding: 8
        bottomPadding: 8
        action: () => section.editColor(control.field, control.title, Qt.rgba(control.shown.r, control.shown.g, control.shown.b, 1))
        child: Row {
            spacing: 8
            Rectangle { width: 18; height: 18; radius: 9; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(control.shown.r, control.shown.g, control.shown.b, 1); border.width: 1; border.color: Theme.colorScheme.outlineVariant }
            Text { anchors.verticalCenter: parent.verticalCenter; text: control.title; font.family: Typography.family; font.pixelSize: Typography.body; color: Theme.colorScheme.onSurface }
        }
    }

    function editColor(field: string, label: string, initial: color) {
        colorDialog.field = field
        colorDialog.title = label
        colorDialog.initialColor = initial
        colorDialog.open()
    }

    Text { width: section.width; text: section.t("settingsAmbientTitle"); font.family: Typography.family; font.pixelSize: Typography.title; font.weight: 700; color: Theme.current.primaryTextColor }
    Text { width: section.width; wrapMode: Text.Wrap; text: section.t("settingsAmbientDescription"); font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.secondaryTextColor }
    QuontaSegmentedChoice {
        objectName: "ambientPresets"
        maxWidth: section.width
        availableWidth: section.width
        segments: [{ value: "original", label: section.t("settingsAmbientOriginal") }, { value: "subtle", label: section.t("settingsAmbientSubtle") },
                   { value: "flat", label: section.t("settingsAmbientFlat") }, { value: "custom", label: section.t("settingsAmbientCustom") }]
        selected: [section.v("preset")]
        onSelectionChanged: (selection) => pst.change("preset", selection[0], true)
    }
    Column {
        visible: section.v("preset") === "custom"
        width: section.width
        spacing: 8
        LightingSlider { field: "intensity"; label: section.t("settingsAmbientIntensity"); from: 0; to: 1.5 }
        LightingSlider { field: "spread"; label: section.t("settingsAmbientSpread"); from: 0.5; to: 1.5 }
        LightingSlider { field: "softness"; label: section.t("settingsAmbientSoftness"); from: 0.35; to: 1.0 }
        Text { width: section.width; wrapMode: Text.Wrap; text: section.t("settingsAmbientColorsNote"); font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.secondaryTextColor }
        Row {
            spacing: 10
            ColorControl { field: "primaryColor"; title: section.t("settingsAmbientPrimary"); fallback: Theme.tokens.accentGlow }
            ColorControl { field: "secondaryColor"; title: section.t("settingsAmbientSecondary"); fallback: Theme.tokens.companionGlow }
        }
    }
    QuontaButton {
        objectName: "ambientReset"
        variant: QuontaButton.Variant.Text
        icon: "refresh"
        label: section.t("settingsAmbientReset")
        topPadding: 6
        bottomPadding: 6
        leftPadding: 8
        action: () => pst.resetLighting()
    }

    AmbientColorDialog {
        id: colorDialog
        presets: pst.colorPresets
        onColorPicked: (field, color) => pst.change(field, color, true)
    }
}
