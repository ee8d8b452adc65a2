pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Tags: the tags' visual mode and layout, the sidebar counts and the tag hover
// card. Every control writes at once; a refused write shows the stored value again.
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

    TagSettingsPageState { id: pst; context: page.context }

    function v(field) { pst.revision; return pst.value(field) }
    function t(key) { return page.texts.text(key) }
    function has(text) { return page.searchQuery === "" || text.toLowerCase().indexOf(page.searchQuery) >= 0 }

    component Choice: Rectangle {
        id: choice
        required property string value
        required property string field
        property string title
        property string description
        readonly property bool selected: page.v(field) === value
        visible: page.has(title + "\n" + description)
        height: visible ? texts.implicitHeight + 24 : 0
        radius: 10
        color: selected ? Qt.alpha(Theme.current.accentColor, 0.08) : "transparent"
        border.width: selected ? 2 : 1
        border.color: selected ? Theme.current.accentColor : (Theme.isDark ? Colors.light(0.1) : Colors.shade(0.1))
        Accessible.role: Accessible.RadioButton
        Accessible.name: title
        Row {
            x: 12
            y: 12
            spacing: 10
            MaterialIcon { name: choice.selected ? "radio_button_checked" : "radio_button_unchecked"; size: 18; color: choice.selected ? Theme.current.accentColor : Theme.current.secondaryTextColor }
            Column {
                id: texts
                width: choice.width - 52
                Text { width: parent.width; text: choice.title; wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.body; font.weight: choice.selected ? 600 : 500; color: choice.selected ? Theme.current.accentColor : Theme.current.primaryTextColor }
                Text { visible: choice.description !== ""; width: parent.width; text: choice.description; wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.secondaryTextColor }
            }
        }
        TapHandler { onTapped: pst.set(choice.field, choice.value) }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48
        spacing: 8

        SettingsSectionTitle { width: column.width; upperCase: true; title: page.t("settingsTagsVisualStyle"); searchQuery: page.searchQuery }
        Choice { objectName: "tagVisual:light"; width: column.width; field: "visualMode"; value: "light"; title: page.t("settingsTagsLight"); description: page.t("settingsTagsLightDescription") }
        Choice { objectName: "tagVisual:solid"; width: column.width; field: "visualMode"; value: "solid"; title: page.t("settingsTagsSolid"); description: page.t("settingsTagsSolidDescription") }

        SettingsSectionTitle { width: column.width; upperCase: true; title: page.t("settingsTagsLayout"); searchQuery: page.searchQuery }
        Row {
            width: column.width
            spacing: 10
            Choice { objectName: "tagLayout:groupedList"; width: (column.width - 10) / 2; field: "displayStyle"; value: "groupedList"; title: page.t("settingsTagsGroupedList") }
            Choice { objectName: "tagLayout:chips"; width: (column.width - 10) / 2; field: "displayStyle"; value: "chips"; title: page.t("settingsTagsChips") }
        }

        SettingsSectionTitle { width: column.width; upperCase: true; title: page.t("settingsTagsOrganization"); searchQuery: page.searchQuery }
        QuontaSettingRow {
            width: column.width; searchQuery: page.searchQuery; topPadding: 6; bottomPadding: 6
            title: page.t("settingsTagsCounts"); description: page.t("settingsTagsCountsDescription")
            trailing: SettingsSwitch { pageState: pst; field: "showSidebarCounts" }
        }

        SettingsSectionTitle { width: column.width; upperCase: true; title: page.t("settingsTagsBehaviors"); searchQuery: page.searchQuery }
        QuontaSettingRow {
            width: column.width; searchQuery: page.searchQuery; topPadding: 6; bottomPadding: 6
            title: page.t("settingsTagsHoverCard"); description: page.t("settingsTagsHoverCardDescription")
            trailing: SettingsSwitch { pageState: pst; field: "showTagHoverCard" }
        }
        QuontaSettingRow {
            width: column.width; searchQuery: page.searchQuery; topPadding: 6; bottomPadding: 6
            title: page.t("settingsTagsHoverDelay"); description: page.t("settingsTagsHoverDelayDescription")
            trailing: SettingsValueSlider {
                pageState: pst; field: "hoverCardDelayMs"; from: 100; to: 2000; stepSize: 100
                enabled: page.v("showTagHoverCard") === true
                suffix: page.t("settingsMsSuffix")
            }
        }
        QuontaSettingRow {
            width: column.width; searchQuery: page.searchQuery; topPadding: 6; bottomPadding: 6
            title: page.t("settingsTagsPlayVideo"); description: page.t("settingsTagsPlayVideoDescription")
            trailing: SettingsSwitch { pageState: pst; field: "hoverCardPlayVideo"; enabled: page.v("showTagHoverCard") === true }
        }
        QuontaSettingRow {
            width: column.width; searchQuery: page.searchQuery; topPadding: 6; bottomPadding: 6
            title: page.t("settingsTagsVolume"); description: page.t("settingsTagsVolumeDescription")
            trailing: Row {
                spacing: 6
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: volume.stored === 0 ? "volume_off" : "volume_up"; size: 18; color: Theme.current.secondaryTextColor }
                SettingsValueSlider {
                    id: volume
                    pageState: pst; field: "hoverCardVolume"; from: 0; to: 1; stepSize: 0.05
                    enabled: page.v("showTagHoverCard") === true && page.v("hoverCardPlayVideo") === true
                    factor: 100; suffix: page.t("settingsPercentSuffix")
                }
            }
        }
    }
}
