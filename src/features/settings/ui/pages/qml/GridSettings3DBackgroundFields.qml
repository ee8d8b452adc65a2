pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// The 3D gallery's backdrop: its type, colour, source and overlay. Every change is saved at
// once (writes chained and coalesced by the controller); a failed save is toasted. Left out while
// the 3D settings load or when they failed.
Column {
    id: fields

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property alias pageState: pst

    visible: !pst.loading && !pst.failed
    spacing: 4

    Gallery3DBackgroundFieldsState {
        id: pst
        context: fields.context
        onToast: (message) => QuontaSnackBar.show(fields.texts.text("settingsGridSaveFailed").replace("{error}", message))
    }

    function v(field) { pst.revision; return pst.value(field) }
    function t(key) { return fields.texts.text(key) }

    GridSectionHeader { width: fields.width; title: fields.t("settingsGrid3DBackground"); searchQuery: fields.searchQuery }
    GridSettingRow {
        objectName: "gridRow:backgroundType"
        width: fields.width
        searchQuery: fields.searchQuery
        title: fields.t("settingsGridBackgroundType")
        description: fields.t("settingsGridBackgroundTypeDescription")
        trailing: QuontaSegmentedChoice {
            maxWidth: 300; availableWidth: 300
            segments: [{ value: "color", label: fields.t("settingsGridBackgroundColorType") }, { value: "image", label: fields.t("settingsGridBackgroundImageType") },
                       { value: "video", label: fields.t("settingsGridBackgroundVideoType") }]
            selected: [fields.v("type")]
            onSelectionChanged: (selection) => pst.set("type", selection[0])
        }
    }
    GridSettingRow {
        objectName: "gridRow:backgroundColor"
        width: fields.width
        searchQuery: fields.searchQuery
        title: fields.t("settingsGridBackgroundColor")
        description: fields.t("settingsGridBackgroundColorDescription")
        trailing: Row {
            spacing: 8
            Button {
                objectName: "backgroundPickColor"
                leftPadding: 34
                text: { const hex = fields.v("colorHex"); return hex !== "" ? hex : fields.t("settingsGridPickColor") }
                onClicked: pst.pickColor()
                Rectangle { x: 10; anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16; radius: 8; color: { pst.revision; return pst.color } border.width: 1; border.color: Theme.current.secondaryTextColor }
            }
            Button {
                objectName: "backgroundDefault"
                text: fields.t("settingsGridDefaultBackground")
                onClicked: pst.defaultBackground()
            }
        }
    }
    GridSettingRow {
        objectName: "gridRow:backgroundSource"
        visible: fields.v("type") !== "color" && matches
        width: fields.width
        searchQuery: fields.searchQuery
        title: fields.t("settingsGridBackgroundSource")
        description: fields.t("settingsGridBackgroundSourceDescription")
        trailing: Column {
            spacing: 8
            Row {
                spacing: 8
                Button { objectName: "backgroundChooseAsset"; text: fields.t("settingsGridChooseAsset"); onClicked: pst.pickFromLibrary() }
                Button { objectName: "backgroundBrowse"; text: fields.t("settingsGridBackgroundBrowse"); onClicked: pst.pickFromDisk() }
            }
            Text {
                text: pst.sourceName !== "" ? pst.sourceName : fields.t("settingsGridNoSource")
                font.family: Typography.family
                font.pixelSize: 11
                color: Theme.current.secondaryTextColor
            }
        }
    }
    GridSettingRow {
        objectName: "gridRow:backgroundOverlay"
        width: fields.width
        searchQuery: fields.searchQuery
        title: fields.t("settingsGridBackgroundOverlay")
        description: fields.t("settingsGridBackgroundOverlayDescription")
        trailing: Slider {
            width: 220
            from: 0
            to: 1
            value: fields.v("overlayOpacity")
            onMoved: pst.set("overlayOpacity", value)
        }
    }
}
