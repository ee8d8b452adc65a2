pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Shortcuts
import Quonta.Widgets
import Quonta.AssetGrid
import Quonta.AssetGridLayout
import Quonta.AssetGridView

// The view in which the open library's assets appear: whatever the grid notifier publishes, in
// the layout and at the zoom of the center controls. A first load shows a spinner, a failed one
// the error with Retry, nothing to show the empty state; otherwise the cells, made only for the
// tiles on screen. Ctrl or Meta with the wheel zooms; a click on empty space selects nothing.
FocusScope {
    id: grid

    property AppScope scope: null
    // The window's dialogs (the Trash's question before deleting for good).
    property QtObject dialogs: null
    // The import feature's "Import" button for the empty library, and where its folder and
    // file buttons send their picks ("folder" or "files", with the folder's id).
    property Component importButton: null
    signal importRequested(string kind, string folderId)

    readonly property int layoutMode: gridModel.centerControl ? gridModel.centerControl.layoutMode : LayoutMode.Masonry
    readonly property real zoom: gridModel.centerControl ? gridModel.centerControl.zoomLevel : 0.45
    readonly property bool isList: layoutMode === LayoutMode.List

    focus: true
    KeyLayer.shortcuts: AppShortcuts.gridDefaults
    Component.onCompleted: gridModel.installKeyActions(grid)

    AssetGridModel {
        id: gridModel
        scope: grid.scope
        dialogs: grid.dialogs
    }
    GridCellActions {
        id: cellActions
        scope: grid.scope
    }
    AssetItemRegistry { id: itemRegistry }
    GridWheelZoom {
        id: wheelZoom
        centerControl: gridModel.centerControl
        interaction: gridModel.zoomInteraction
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: gridModel.body === AssetGridModel.Progress
    }

    // English only, as the rest of this placeholder's texts.
    EmptyStatePlaceholder {
        anchors.centerIn: parent
        visible: gridModel.body === AssetGridModel.Error
        icon: "cloud_off"
        title: "Couldn't load your Library"
        subtitle: "Something went wrong while loading your assets. Please try again."
        showBackgroundCards: true
        action: Button {
            text: "Retry"
            onClicked: gridModel.retry()
        }
    }

    EmptyGridState {
        anchors.fill: parent
        visible: gridModel.body === AssetGridModel.Empty
        scope: grid.scope
        importButton: grid.importButton
        onImportRequested: (kind, folderId) => grid.importRequested(kind, folderId)
    }

    Flickable {
        id: flick
        objectName: "assetGridFlickable"
        anchors.fill: parent
        visible: gridModel.body === AssetGridModel.Content
        clip: true
        contentWidth: width
        contentHeight: layout.height + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // Until a restored offset is in place the content stays transparent.
        opacity: scrollMemory.restoring ? 0 : 1

        // With Ctrl or Meta held the wheel zooms and the content does not scroll: the handler
        // sits on the content, which sees the wheel before the Flickable.
        WheelHandler {
            target: null
            acceptedModifiers: Qt.ControlModifier | Qt.MetaModifier
            onWheel: (event) => wheelZoom.wheel(event.angleDelta.y)
        }

        AssetGridLayout {
            id: layout
            objectName: "assetGridLayout"
            x: 12
            y: 12
            width: flick.width - 24
            mode: grid.isList ? AssetGridLayout.List
                  : grid.layoutMode === LayoutMode.Grid ? AssetGridLayout.Grid
                  : grid.layoutMode === LayoutMode.Justified ? AssetGridLayout.Justified
                  : AssetGridLayout.Masonry
            tileExtent: gridModel.tileExtentFor(grid.zoom, grid.isList)
            model: gridModel
            viewportY: flick.contentY - y
            viewportHeight: flick.height
            cacheExtent: 400
            onHeightChanged: capacity.restart()
            onTileExtentChanged: capacity.restart()

            delegate: AssetGridItem {
                id: cell
                property int index: -1
                property real tileWidth: 0
                property real tileHeight: 0
                scope: grid.scope
                actions: cellActions
                registry: itemRegistry
                asset: {
                    gridModel.revision // an edit keeps the row: read the asset again
                    return gridModel.assetAt(cell.index)
                }
                orderedIds: gridModel.orderedIds
                layoutMode: grid.layoutMode
                tileExtent: grid.isList ? -1 : cell.tileWidth
                rowHeight: grid.isList ? cell.tileHeight : -1
                onFocusRequested: grid.forceActiveFocus()
            }
        }
    }

    // Each view reopens where the user left it; near the end the next page is asked for.
    AssetGridScrollMemory {
        id: scrollMemory
        flickable: flick
        viewKey: gridModel.viewKey
        onNextPageWanted: gridModel.loadMore()
    }

    // After the layout's frame: how many tiles fill a page.
    Timer {
        id: capacity
        interval: 0
        onTriggered: gridModel.publishPageCapacity(layout.tileExtent, layout.tileExtent, flick.height, layout.width)
    }
    onHeightChanged: capacity.restart()

    // A click beside every card: nothing selected, nothing inspected.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: (point) => {
            const p = grid.mapToItem(null, point.position.x, point.position.y)
            if (itemRegistry.isHit(Qt.point(p.x, p.y)))
                return
            grid.forceActiveFocus()
            gridModel.clearSelection()
        }
    }

}
