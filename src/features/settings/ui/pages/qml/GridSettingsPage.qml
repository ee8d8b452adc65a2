pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Grid: what the grid's cards show, how its thumbnails are decoded and the 3D
// gallery's backdrop. Every control writes at once and the grid follows.
Flickable {
    id: page

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property alias pageState: pst

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    GridSettingsPageState { id: pst; context: page.context }

    function v(field) { pst.revision; return pst.value(field) }
    function t(key) { return page.texts.text(key) }

    component Toggle: GridToggleRow {
        property string key
        objectName: "gridRow:" + field
        width: column.width
        pageState: pst
        searchQuery: page.searchQuery
        title: page.t(key)
        description: page.t(key + "Description")
    }

    BusyIndicator { anchors.centerIn: parent; visible: pst.loading; running: visible }
    Text {
        anchors.centerIn: parent
        visible: pst.failed
        text: page.t("settingsError") + ": " + pst.errorText
        color: Theme.current.secondaryTextColor
    }

    Column {
        id: column
        visible: !pst.loading && !pst.failed
        x: 24
        y: 8
        width: page.width - 48
        spacing: 4

        GridSectionHeader { width: column.width; title: page.t("settingsGridCards"); searchQuery: page.searchQuery }
        GridSettingRow {
            objectName: "gridRow:cardLabelMode"
            width: column.width
            searchQuery: page.searchQuery
            title: page.t("settingsGridCardLabel")
            description: page.t("settingsGridCardLabelDescription")
            trailing: QuontaSegmentedChoice {
                // Wide enough for the longest label in French ("Nom de fichier").
                maxWidth: 400; availableWidth: 400
                segments: [{ value: "title", label: page.t("settingsGridLabelTitle") }, { value: "filename", label: page.t("settingsGridLabelFilename") },
                           { value: "none", label: page.t("settingsGridLabelNone") }]
                selected: [page.v("cardLabelMode")]
                onSelectionChanged: (selection) => pst.set("cardLabelMode", selection[0])
            }
        }
        Item { width: 1; height: 12 }
        GridSectionHeader { width: column.width; title: page.t("settingsGridMetadata"); searchQuery: page.searchQuery }
        GridSettingRow {
            objectName: "gridRow:thumbnailRenderingMode"
            width: column.width
            searchQuery: page.searchQuery
            title: page.t("settingsGridRendering")
            description: page.t("settingsGridRenderingDescription")
            trailing: QuontaSegmentedChoice {
                maxWidth: 260; availableWidth: 260
                segments: [{ value: "quality", label: page.t("settingsGridQuality") }, { value: "performance", label: page.t("settingsGridPerformance") }]
                selected: [page.v("thumbnailRenderingMode")]
                onSelectionChanged: (selection) => pst.set("thumbnailRenderingMode", selection[0])
            }
        }
        Toggle { field: "showReactionButton"; key: "settingsGridReaction" }
        Toggle { visible: page.v("showReactionButton") === true && matches; field: "showReactionHoverDelay"; key: "settingsGridReactionDelay" }
        GridSettingRow {
            objectName: "gridRow:reactionHoverDebutDelayMs"
            visible: page.v("showReactionButton") === true && page.v("showReactionHoverDelay") === true && matches
            width: column.width
            searchQuery: page.searchQuery
            title: page.t("settingsGridReactionDebut")
            description: page.t("settingsGridReactionDebutDescription")
            trailing: SettingsValueSlider {
                pageState: pst; field: "reactionHoverDebutDelayMs"; from: 0; to: 500; stepSize: 50
                suffix: page.t("settingsMsSuffix")
            }
        }
        Toggle { field: "showExtensionBadge"; key: "settingsGridExtension" }
        Toggle { field: "showDimensions"; key: "settingsGridDimensions" }
        Toggle { field: "showFileSize"; key: "settingsGridFileSize" }
        Toggle { field: "showTagPills"; key: "settingsGridTagPills" }
        Toggle { field: "showCustomProperties"; key: "settingsGridCustomProperties" }
        Toggle { field: "showManagedIndicator"; key: "settingsGridManaged" }
        Toggle { field: "showColorShadow"; key: "settingsGridColorShadow" }
        Toggle { field: "showDuration"; key: "settingsGridDuration" }
        Item { width: 1; height: 12 }
        GridSettings3DBackgroundFields {
            width: column.width
            context: page.context
            searchQuery: page.searchQuery
        }
    }
}
