import QtQuick
import Quonta.Core
import Quonta.AssetGrid

// One asset's cell in every layout of the grid: the list row in the list layout, the asset card
// elsewhere, inside the hover behaviour. It registers its box for the rubber band and the
// background-click test after its first frame and turns clicks into the selection, the details
// panel and the detail view. Its context menu goes out through `menuRequested`; the grid makes
// it draggable.
// Unbound: Qt 6.4 refuses bound components in a Loader.
Item {
    id: cell

    property AppScope scope: null
    property GridCellActions actions: null
    property cardAsset asset
    property var orderedIds: []
    property int layoutMode: LayoutMode.Masonry
    property real tileExtent: -1 // below 0: none (the list layout)
    property real rowHeight: -1  // below 0: none; the list row is then 56 high
    // The view's item registry (registerItem / unregisterItem); null: nothing registers.
    property var registry: null
    // The hover previews' layer (a CardHoverLayer); none: no hover layer.
    property Component hoverLayer: null
    signal menuRequested(string assetId, real globalX, real globalY)
    // After a plain click (the 3D gallery scrolls to the asset).
    signal selectedByPlainClick()
    // Every click first gives the grid's focus scope the focus, so its keys work.
    signal focusRequested()

    readonly property bool isList: layoutMode === LayoutMode.List
    readonly property bool isSelected: actions !== null && actions.selectionRevision >= 0 && actions.isSelected(asset.id)
    // In masonry the cell keeps the asset's proportions; a square when they are unknown.
    readonly property real masonryHeight: width / asset.aspectRatio
    property string registeredId: ""

    implicitHeight: isList ? (rowHeight >= 0 ? rowHeight : 56) : (layoutMode === LayoutMode.Masonry ? masonryHeight : width)

    function register() {
        if (!registry || registeredId === asset.id)
            return
        if (registeredId !== "")
            registry.unregisterItem(registeredId, hoverable)
        registeredId = asset.id
        if (registeredId !== "")
            registry.registerItem(registeredId, hoverable)
    }
    // A drag of this card began: its hover gives way, so no preview stays up under the drag.
    function endHoverForDrag() {
        hoverable.hoverState.dragStarted()
    }
    function handleSelection() {
        cell.focusRequested()
        if (!cell.actions)
            return
        if (cell.actions.click(cell.asset, cell.orderedIds, hoverable.lastModifiers))
            cell.selectedByPlainClick()
        afterClick.restart()
    }

    // After the click's frame: the details panel follows the clicked asset.
    Timer {
        id: afterClick
        interval: 0
        onTriggered: if (cell.actions) cell.actions.followClick(cell.asset)
    }
    // After the first frame, and after a pooled cell took another asset.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: cell.register()
    }
    Component.onCompleted: afterFrame.start()
    Component.onDestruction: if (registry && registeredId !== "") registry.unregisterItem(registeredId, hoverable)
    // A pooled cell that was parked (no asset) registers again once it shows one.
    onAssetChanged: afterFrame.restart()

    HoverableAssetCard {
        id: hoverable
        objectName: "assetGridItemCard"
        anchors.fill: parent
        scope: cell.scope
        assetId: cell.asset.id
        isSelected: cell.isSelected
        hoverTriggerWidth: cell.tileExtent
        elevateOnHover: !cell.isList
        // The asset card crops its picture and elides its texts in its box; the list row is
        // the one to clip.
        clipContent: cell.isList
        suppressHoverPlayback: cell.isList
        hoverLayer: cell.hoverLayer
        hoverAsset: cell.asset
        actions: cell.actions
        showColorShadow: !cell.isList && gridCard.card !== null && gridCard.card.model.showColorShadow
        dominantColor: gridCard.card !== null ? gridCard.card.dominantColor : "transparent"

        onTapped: cell.handleSelection()
        onDoubleTapped: if (cell.actions) cell.actions.open(cell.asset)
        onSecondaryTapped: (globalX, globalY) => {
            const multi = (hoverable.lastModifiers & (Qt.ControlModifier | Qt.MetaModifier)) !== 0
            if (!cell.isSelected || multi)
                cell.handleSelection()
            if (!cell.actions || !cell.actions.isRenaming(cell.asset.id))
                cell.menuRequested(cell.asset.id, globalX, globalY)
        }

        Loader {
            id: gridCard
            readonly property AssetCard card: item as AssetCard
            anchors.fill: parent
            active: !cell.isList
            // Qt 6.4 refuses bound components in a Loader, so the component reads the outer ids through its context.
            sourceComponent: AssetCard {
                scope: cell.scope // qmllint disable unqualified
                asset: cell.asset // qmllint disable unqualified
                onReactionPickerRequested: assetId => {
                    if (cell.actions) // qmllint disable unqualified
                        cell.actions.pickReaction(assetId) // qmllint disable unqualified
                }
            }
        }
        Loader {
            anchors.fill: parent
            active: cell.isList
            // Qt 6.4 refuses bound components in a Loader, so the component reads the outer ids through its context.
            sourceComponent: ListAssetCard {
                scope: cell.scope // qmllint disable unqualified
                asset: cell.asset // qmllint disable unqualified
                rowHeight: cell.rowHeight >= 0 ? cell.rowHeight : 56 // qmllint disable unqualified
                isSelected: cell.isSelected // qmllint disable unqualified
            }
        }
    }
}
