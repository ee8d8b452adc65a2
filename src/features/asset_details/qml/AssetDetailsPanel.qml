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
    readonly property alias panelState: panelState

    AssetDetailsPanelState {
        id: panelState
        scope: panel.scope
        dialogs: panel.dialogs
    }

    DetailsEmptyState {
        objectName: "detailsEmptyState"
        anchors.fill: parent
        visible: panelState.body === AssetDetailsPanelState.Empty
        details: panelState
    }

    Flickable {
        id: content
        objectName: "detailsContent"
        anchors.fill: parent
        visible: panelState.body === AssetDetailsPanelState.Asset && panelState.settingsLoaded
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onContentYChanged: panelState.setScrollOffset(contentY)
        onVisibleChanged: if (visible) panelState.setScrollOffset(contentY)
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: content.width

            DetailsHeroHeader {
                width: column.width
                visible: panelState.showHeader
                details: panelState
            }
            DetailsPaletteRow {
                width: column.width
                visible: panelState.showPalette
                details: panelState
            }
            DetailsActionRow {
                width: column.width
                visible: panelState.showActionRow
                details: panelState
                scope: panel.scope
            }
            Item { width: 1; height: 8 }
            Repeater {
                model: panelState.sections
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
                        accent: panelState.legibleAccent(panelState.accent.valid ? panelState.accent : Theme.colorScheme.primary, Theme.isDark)
                        title: section.modelData === "properties" ? Localization.current.text("detailsSectionProperties")
                                                                  : Localization.current.text("detailsSectionFileInfo")
                        Loader {
                            width: fold.width
                            active: !fold.collapsed && section.modelData === "properties"
                            visible: active
                            sourceComponent: Component {
                                AssetDetailsForm {
                                    details: panelState
                                    scope: panel.scope
                                }
                            }
                        }
                        Loader {
                            width: fold.width
                            active: !fold.collapsed && section.modelData === "file_info"
                            visible: active
                            sourceComponent: Component {
                                AssetInfoSection {
                                    details: panelState
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 32 }
        }
    }
}
