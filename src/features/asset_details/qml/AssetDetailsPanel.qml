pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Widgets
import Quonta.AssetDetails
import Quonta.SemanticMedia

// The details pane of the home page: a region of an image, one selected asset's details, the
// shared tags and folders of several selected assets, a folder's details (a folder card, or a
// folder's view with no asset selected), or the empty state.
Item {
    id: panel

    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property alias panelState: panelState

    AssetDetailsPanelState {
        id: panelState
        scope: panel.scope
        dialogs: panel.dialogs
        regionId: regionInspector.inspector.regionBodyId
    }

    // A region of an image: its own inspector in place of every other body.
    SpatialSelectionInspectorPanel {
        id: regionInspector
        anchors.fill: parent
        visible: inspector.shown
        scope: panel.scope
        dialogs: panel.dialogs
    }
    readonly property bool regionShown: regionInspector.inspector.shown

    FolderDetailsContent {
        objectName: "folderDetails"
        anchors.fill: parent
        visible: panelState.body === AssetDetailsPanelState.Folder && !panel.regionShown
        scope: panel.scope
        dialogs: panel.dialogs
        folderId: panelState.folderId
    }

    // Made while several assets are selected only: a new selection of several starts at the top.
    Loader {
        objectName: "batchDetails"
        anchors.fill: parent
        active: panelState.body === AssetDetailsPanelState.Batch && panelState.settingsLoaded
        visible: active && !panel.regionShown
        // By file: Qt 6.4 refuses a bound inline component in a Loader.
        source: active ? Qt.resolvedUrl("BatchDetailsContent.qml") : ""
        onLoaded: {
            item.details = panelState
            item.scope = Qt.binding(() => panel.scope)
        }
    }

    DetailsEmptyState {
        objectName: "detailsEmptyState"
        anchors.fill: parent
        visible: panelState.body === AssetDetailsPanelState.Empty && !panel.regionShown
        details: panelState
    }

    Flickable {
        id: content
        objectName: "detailsContent"
        anchors.fill: parent
        visible: panelState.body === AssetDetailsPanelState.Asset && panelState.settingsLoaded && !panel.regionShown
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

            RegionDetailsHeader {
                width: column.width
                visible: regionInspector.inspector.regionBodyId !== ""
                inspector: regionInspector.inspector
            }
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
                objectName: "detailsActionRow"
                width: column.width
                visible: panelState.showActionRow
                details: panelState
                scope: panel.scope
            }
            Item { width: 1; height: 8 }
            // The sections in the user's order.
            Repeater {
                model: panelState.sections
                delegate: Column {
                    id: place
                    required property string modelData
                    width: column.width
                    DetailsSectionSlot {
                        x: 8
                        width: column.width - 16
                        details: panelState
                        scope: panel.scope
                        sectionKey: place.modelData
                    }
                    Item { width: 1; height: 8 }
                }
            }
            Item { width: 1; height: 32 }
        }
    }
}
