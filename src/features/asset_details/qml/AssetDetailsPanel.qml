pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The details pane of the home page: one selected asset's details, or the empty state (also
// for several assets and for a folder card, whose views come with batch editing and the folder
// details).
Item {
    id: panel

    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property alias state: details

    AssetDetailsPanelState {
        id: details
        scope: panel.scope
        dialogs: panel.dialogs
    }

    DetailsEmptyState {
        objectName: "detailsEmptyState"
        anchors.fill: parent
        visible: details.body === AssetDetailsPanelState.Empty
        details: details
    }

    Flickable {
        id: content
        objectName: "detailsContent"
        anchors.fill: parent
        visible: details.body === AssetDetailsPanelState.Asset && details.settingsLoaded
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onContentYChanged: details.setScrollOffset(contentY)
        onVisibleChanged: if (visible) details.setScrollOffset(contentY)
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: content.width

            DetailsHeroHeader {
                width: column.width
                visible: !details.hiddenKeys.includes("header")
                details: details
            }
            DetailsPaletteRow {
                width: column.width
                visible: details.showPalette
                details: details
            }
            DetailsActionRow {
                width: column.width
                visible: !(details.hiddenKeys.includes("rating") && details.hiddenKeys.includes("reaction"))
                details: details
                scope: panel.scope
            }
            Item { width: 1; height: 8 }
            Repeater {
                model: details.sections
                delegate: Item {
                    id: section
                    required property string modelData
                    x: 8
                    width: column.width - 16
                    height: fold.height + 8
                    CollapsiblePanelSection {
                        id: fold
                        width: section.width
                        scope: panel.scope
                        sectionKey: section.modelData
                        accent: details.legibleAccent(details.accent.valid ? details.accent : Theme.colorScheme.primary, Theme.isDark)
                        title: section.modelData === "properties" ? Localization.current.text("detailsSectionProperties")
                                                                  : Localization.current.text("detailsSectionFileInfo")
                        body: section.modelData === "properties" ? propertiesBody : fileInfoBody
                    }
                }
            }
            Item { width: 1; height: 32 }
        }
    }

    Component {
        id: propertiesBody
        AssetDetailsForm {
            details: details
            scope: panel.scope
        }
    }
    Component {
        id: fileInfoBody
        AssetInfoSection {
            details: details
        }
    }
}
