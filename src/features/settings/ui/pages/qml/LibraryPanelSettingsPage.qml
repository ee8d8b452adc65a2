pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Library Panel: the panel's icon size, its folder tree, its sections and which
// main filters it lists. Headings and rows are searched apart.
Flickable {
    id: page

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property alias pageState: pst
    readonly property bool french: texts.localeName.startsWith("fr")

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    LibraryPanelPageState { id: pst; context: page.context }

    function t(key) { return page.texts.text(key) }

    component SwitchRow: QuontaSettingRow {
        id: row
        property string field
        property string key
        objectName: "panelRow:" + field
        width: column.width
        searchQuery: page.searchQuery
        topPadding: 6
        bottomPadding: 6
        title: page.t(key)
        description: page.t(key + "Description")
        trailing: SettingsSwitch { pageState: pst; field: row.field }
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

        SettingsSectionTitle { width: column.width; title: page.t("settingsPanelGeneral"); searchQuery: page.searchQuery }
        QuontaSettingRow {
            objectName: "panelRow:libraryIconSize"
            width: column.width; searchQuery: page.searchQuery; topPadding: 6; bottomPadding: 6
            title: page.t("settingsPanelIconSize"); description: page.t("settingsPanelIconSizeDescription")
            trailing: SettingsValueSlider { pageState: pst; field: "libraryIconSize"; from: 12; to: 24; stepSize: 2; suffix: "" }
        }
        Item { width: 1; height: 12 }
        SettingsSectionTitle { width: column.width; title: page.t("settingsPanelFolderTree"); searchQuery: page.searchQuery }
        SwitchRow { field: "showAssetCountOnFolders"; key: "settingsPanelFolderCount" }
        SwitchRow { field: "expandFolderTreeOnOpen"; key: "settingsPanelExpand" }
        SwitchRow { field: "showFolderLifecycleFilters"; key: "settingsPanelLifecycle" }
        SwitchRow { field: "hideLockedFolders"; key: "settingsPanelHideLocked" }
        QuontaSettingRow {
            objectName: "panelRow:maxFolderTreeDepth"
            width: column.width; searchQuery: page.searchQuery; topPadding: 6; bottomPadding: 6
            title: page.t("settingsPanelDepth"); description: page.t("settingsPanelDepthDescription")
            trailing: SettingsValueSlider { pageState: pst; field: "maxFolderTreeDepth"; from: 1; to: 6; stepSize: 1; integer: true; suffix: "" }
        }
        Item { width: 1; height: 12 }
        SettingsSectionTitle { width: column.width; title: page.t("settingsPanelSections"); searchQuery: page.searchQuery }
        SwitchRow { field: "showPinnedSection"; key: "settingsPanelPinned" }
        SwitchRow { field: "showAssetCountOnTags"; key: "settingsPanelTagCount" }
        SwitchRow { field: "showSuperTagsSection"; key: "settingsPanelSuperTags" }
        SwitchRow { field: "showSmartFoldersSection"; key: "settingsPanelSmartFolders" }
        Item { width: 1; height: 12 }
        SettingsSectionTitle { width: column.width; title: page.t("settingsPanelPrimaryFilters"); searchQuery: page.searchQuery }
        Repeater {
            model: [...pst.filterRows].filter(r => r.primary)
            delegate: filterRow
        }
        Item { width: 1; height: 12 }
        SettingsSectionTitle { width: column.width; title: page.t("settingsPanelTypeFilters"); searchQuery: page.searchQuery }
        Repeater {
            model: [...pst.filterRows].filter(r => !r.primary)
            delegate: filterRow
        }
    }

    Component {
        id: filterRow
        QuontaSettingRow {
            id: row
            required property var modelData
            readonly property string label: page.t(modelData.labelKey)
            objectName: "panelRow:" + modelData.field
            width: column.width
            searchQuery: page.searchQuery
            topPadding: 6
            bottomPadding: 6
            title: modelData.primary ? page.t("settingsPanelPrimaryFilterTitle").replace("{label}", label) : label
            description: page.t("settingsPanelFilterDescription").replace("{label}", label)
            trailing: SettingsSwitch { pageState: pst; field: row.modelData.field }
        }
    }
}
