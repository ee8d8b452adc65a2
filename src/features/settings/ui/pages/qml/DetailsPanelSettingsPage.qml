pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Details Panel: which blocks the details panel shows, in five cards, and the
// order of its reorderable sections. A card the search empties goes with its heading.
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

    DetailsPanelPageState { id: pst; context: page.context }

    function t(key) { return page.texts.text(key) }

    readonly property var cards: [
        { title: "settingsDetailsVisuals", rows: [["showColorPalette", "settingsDetailsColorPalette"], ["showRating", "settingsDetailsRating"]] },
        { title: "settingsDetailsProperties", rows: [["showDescription", "settingsDetailsDescription"], ["showPrompt", "settingsDetailsPrompt"],
                                                     ["showNotes", "settingsDetailsNotes"], ["showSuperTags", "settingsDetailsSuperTags"],
                                                     ["showLinks", "settingsDetailsLinks"], ["showLinkedAssets", "settingsDetailsLinkedAssets"]] },
        { title: "settingsDetailsOrganization", rows: [["showTags", "settingsDetailsTags"], ["showFolders", "settingsDetailsFolders"]] },
        { title: "settingsDetailsMedia", rows: [["showFileInfo", "settingsDetailsFileInfo"]] },
        { title: "settingsDetailsControl", rows: [["allowAutomationOverrides", "settingsDetailsOverrides"]] }
    ]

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
        spacing: 6

        Repeater {
            model: page.cards
            delegate: Column {
                id: group
                required property var modelData
                width: column.width
                spacing: 6
                visible: card.hasRows
                SettingsSectionTitle { width: column.width; upperCase: true; title: page.t(group.modelData.title) }
                SettingsCard {
                    id: card
                    width: column.width
                    Repeater {
                        model: group.modelData.rows
                        delegate: QuontaSettingRow {
                            id: row
                            required property var modelData
                            objectName: "detailsRow:" + modelData[0]
                            width: column.width - 28
                            searchQuery: page.searchQuery
                            topPadding: 8
                            bottomPadding: 8
                            title: page.t(modelData[1])
                            description: page.t(modelData[1] + "Description")
                            trailing: SettingsSwitch { pageState: pst; field: row.modelData[0] }
                        }
                    }
                }
                Item { width: 1; height: 10 }
            }
        }

        Column {
            objectName: "detailsReorderSection"
            width: column.width
            spacing: 8
            visible: page.searchQuery === "" || "layout & order reorder section".indexOf(page.searchQuery) >= 0
            SettingsSectionTitle { width: column.width; upperCase: true; title: page.t("settingsDetailsLayoutOrder") }
            Text {
                width: column.width
                wrapMode: Text.Wrap
                text: page.t("settingsDetailsLayoutOrderDescription")
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: Qt.alpha(Theme.current.secondaryTextColor, 0.6)
            }
            QuontaReorderableList {
                objectName: "detailsSectionOrder"
                width: column.width
                items: [...pst.sections].map(s => ({ id: s.id, icon: s.icon, label: s.labelKey !== "" ? page.t(s.labelKey) : s.id }))
                onReorder: (oldIndex, newIndex) => pst.reorder(oldIndex, newIndex)
            }
            Item { width: 1; height: 48 }
        }
    }
}
