pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Search: which fields the library search looks in, one switch per scope under
// its localised label, and how many are on.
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

    SearchSettingsPageState { id: pst; context: page.context }

    function label(column) { return page.texts.select("searchFieldLabel", column) }
    function description(column) { return page.texts.text("settingsSearchScopeDescription").replace("{label}", label(column)) }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48
        spacing: 8

        Column {
            readonly property string title: page.texts.text("settingsSearchScopesTitle")
            readonly property string line: page.texts.text("settingsSearchScopesDescription")
            visible: page.searchQuery === "" || title.toLowerCase().indexOf(page.searchQuery) >= 0 || line.toLowerCase().indexOf(page.searchQuery) >= 0
            width: column.width
            spacing: 4
            Text { width: parent.width; text: parent.title; font.family: Typography.family; font.pixelSize: Typography.title; font.weight: 700; color: Theme.current.primaryTextColor }
            Text { width: parent.width; text: parent.line; wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.secondaryTextColor }
        }

        SettingsCard {
            width: column.width
            Repeater {
                model: pst.scopes
                delegate: QuontaSettingRow {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "searchScope:" + modelData.column
                    width: column.width - 28
                    searchQuery: page.searchQuery
                    leftPadding: 44
                    topPadding: 8
                    bottomPadding: 8
                    title: page.label(modelData.column)
                    description: page.description(modelData.column)
                    trailing: SettingsSwitch { pageState: pst; field: "scope:" + tile.modelData.column }
                    Rectangle {
                        width: 32; height: 32; radius: 8
                        y: (tile.height - height) / 2
                        color: tile.modelData.on ? Qt.alpha(Theme.current.accentColor, 0.12) : "transparent"
                        border.width: 1
                        border.color: tile.modelData.on ? Qt.alpha(Theme.current.accentColor, 0.4) : (Theme.isDark ? Colors.light(0.12) : Colors.shade(0.12))
                        MaterialIcon { anchors.centerIn: parent; name: tile.modelData.icon; size: 17; color: tile.modelData.on ? Theme.current.accentColor : Theme.current.secondaryTextColor }
                    }
                    Rectangle {
                        visible: tile.index > 0
                        x: 52
                        width: tile.width - 52
                        height: 1
                        color: Theme.isDark ? Colors.light(0.06) : Colors.shade(0.06)
                    }
                }
            }
        }

        Item { width: 1; height: 32 }
        Text {
            objectName: "searchScopesSummary"
            visible: page.searchQuery === ""
            width: column.width
            wrapMode: Text.Wrap
            text: pst.activeCount === pst.scopeCount
                  ? page.texts.text("settingsSearchAllActive").replace("{n}", pst.scopeCount)
                  : page.texts.text("settingsSearchSomeActive").replace("{k}", pst.activeCount).replace("{n}", pst.scopeCount)
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Theme.current.secondaryTextColor
        }
    }
}
