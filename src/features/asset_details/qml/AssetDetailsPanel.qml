pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Widgets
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
            // The sections in the user's order (tags and folders come with their views).
            DetailsSectionSlot {
                x: 8
                width: column.width - 16
                details: panelState
                scope: panel.scope
                sectionKey: panelState.sections.length > 0 ? panelState.sections[0] : ""
            }
            Item { width: 1; height: 8 }
            DetailsSectionSlot {
                x: 8
                width: column.width - 16
                details: panelState
                scope: panel.scope
                sectionKey: panelState.sections.length > 1 ? panelState.sections[1] : ""
            }
            Item { width: 1; height: 32 }
        }
    }
}
