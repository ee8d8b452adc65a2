pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Shortcuts
import Quonta.Widgets
import Quonta.AssetGrid
import Quonta.AssetGridLayout
import Quonta.AssetGridView
import Quonta.DragDrop
import Quonta.AssetGrid3D

// The view in which the open library's assets appear: whatever the grid notifier publishes, in
// the layout and at the zoom of the center controls. A first load shows a spinner, a failed one
// the error with Retry, nothing to show the empty state; otherwise the cells, made only for the
// tiles on screen. Ctrl or Meta with the wheel zooms; a click on empty space selects nothing.
FocusScope {
    id: grid

    property AppScope scope: null
    // The window's dialogs (the Trash's question before deleting for good, a locked folder's
    // password).
    property DialogHost dialogs: null
    // The import feature's "Import" button for the empty library, and where its folder and
    // file buttons send their picks ("folder" or "files", with the folder's id).
    property Component importButton: null
    // A card's hover layer, built by the hover previews.
    property Component hoverLayer: null
    signal importRequested(string kind, string folderId)
    // A card was double-clicked: the detail view opens on it.
    signal assetOpenRequested(string assetId)
    // A secondary click on a card (after the card's selection followed it) and on the grid where
    // no card is; `position` is in the window's coordinates. The window's menus answer them.
    signal assetMenuRequested(string assetId, point position)
    // Assets of this window dropped onto a card: the ids (the card's own left out) and the place.
    signal assetsDroppedOnAsset(string assetId, var assetIds, point position)
    // The card whose link choice runs; it takes no drop meanwhile.
    property string linkingAssetId: ""
    signal backgroundMenuRequested(point position)
    // A secondary click on the header of the tag the grid shows, or on a folder card (window
    // coordinates).
    signal tagMenuRequested(string tagId, point position)
    signal folderMenuRequested(string folderId, point position, bool hasSubfolders)
    // Ctrl+V in the grid (outside a text field): the library's paste. Connected, it is answered.
    signal pasteRequested()
    property bool pastes: false

    readonly property int layoutMode: frame.centerControl ? frame.centerControl.layoutMode : LayoutMode.Masonry
    readonly property real zoom: frame.centerControl ? frame.centerControl.zoomLevel : 0.45
    readonly property bool isList: layoutMode === LayoutMode.List
    readonly property bool galleryOn: frame.centerControl ? frame.centerControl.is3dGalleryEnabled : false
    // The 3D gallery takes every layout but the list; its controls corner shows with its flag.
    readonly property bool scatter3DShown: galleryOn && !isList
    // Pixels one wheel notch scrolls.
    property real wheelStep: 120
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    focus: true

    // A compact text button of the assets header: a 16 px icon and its label.
    component GridHeaderButton: QuontaHoverable {
        id: headerButton
        property string icon
        property string label
        signal clicked()
        width: buttonRow.width + 24
        height: 32
        borderRadius: 8
        tapAction: () => headerButton.clicked()
        Row {
            id: buttonRow
            x: 12
            // Centred on the button, not on the hoverable's holder: the holder takes its height
            // from its children, so anchoring to it loops.
            y: (headerButton.height - height) / 2
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: headerButton.icon
                size: 16
                color: Theme.colorScheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: headerButton.label
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: 500
                color: Theme.colorScheme.primary
            }
        }
    }
    KeyLayer.shortcuts: AppShortcuts.gridDefaults
    Component.onCompleted: frame.installKeyActions(grid)

    AssetGridFrameState {
        id: frame
        scope: grid.scope
        dialogs: grid.dialogs
        pastes: grid.pastes
        onPasteRequested: grid.pasteRequested()
    }
    GridCellActions {
        id: cellActions
        scope: grid.scope
        dialogs: grid.dialogs
        onOpenRequested: assetId => grid.assetOpenRequested(assetId)
    }
    AssetItemRegistry { id: itemRegistry }
    // Another folder unlocked while a locked one is shown: the shown one asks for its password.
    Connections {
        target: frame
        function onUnlockWanted(folderId) { cellActions.openFolder(folderId, false) }
    }
    GridWheelZoom {
        id: wheelZoom
        centerControl: frame.centerControl
        interaction: frame.zoomInteraction
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: frame.body === AssetGridFrameState.Progress
    }

    // The other bodies are made only while they show: most views never need them, and each
    // is a full placeholder with its own glass. (Qt 6.4 refuses bound inline components in a
    // Loader, hence files and bindings set on load.)
    Loader {
        anchors.centerIn: parent
        active: frame.body === AssetGridFrameState.Error
        source: "GridLoadError.qml"
        onLoaded: (item as GridLoadError).retryRequested.connect(() => frame.retry())
    }

    Loader {
        objectName: "gridEmptyState"
        anchors.fill: parent
        active: frame.body === AssetGridFrameState.Empty
        source: "qrc:/Quonta/AssetGrid/EmptyGridState.qml"
        onLoaded: {
            const body = item as EmptyGridState
            body.scope = Qt.binding(() => grid.scope)
            body.importButton = Qt.binding(() => grid.importButton)
            body.importRequested.connect((kind, folderId) => grid.importRequested(kind, folderId))
        }
    }

    Loader {
        objectName: "gridLockedState"
        anchors.fill: parent
        active: frame.body === AssetGridFrameState.Locked
        source: "qrc:/Quonta/AssetGrid/LockedFolderState.qml"
        onLoaded: {
            const body = item as LockedFolderState
            body.folderId = Qt.binding(() => frame.folderId)
            body.securityLevel = Qt.binding(() => frame.folderSecurityLevel)
            body.actions = cellActions
        }
    }

    // The rubber band: a press on empty space (beside the cards, between them, above them) and
    // a drag draws it; a press on a card is the card's. The content does not follow a drag as a
    // touch list would: the wheel and the scroll bar scroll it, as desktop users expect.
    MarqueeSelectionOverlay {
        id: marquee
        objectName: "assetGridMarquee"
        anchors.fill: parent
        visible: frame.body === AssetGridFrameState.Content
        flickable: flick
        registry: itemRegistry
        onSelectionChanged: (ids) => frame.selectMultiple(ids)
        onBackgroundMenuRequested: (position) => grid.backgroundMenuRequested(position)
        // A click beside every card: nothing selected, nothing inspected. The rubber band's layer
        // takes presses on empty space to follow their drag, so the click is told by it.
        onBackgroundTapped: {
            grid.forceActiveFocus()
            frame.clearSelection()
        }

        // Ctrl or Meta with the wheel zooms and the content stays; the wheel alone scrolls.
        WheelHandler {
            target: null
            onWheel: (event) => {
                if (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)) {
                    wheelZoom.wheel(event.angleDelta.y)
                    return
                }
                const dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * grid.wheelStep
                if (dy === 0)
                    return
                // At the top nothing scrolls, but a window jumped into has pages above it.
                if (dy > 0 && flick.contentY <= 0)
                    frame.loadPreviousWhenDue(0)
                scrollMemory.markUserScrolled()
                flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY - dy))
            }
        }

        Flickable {
            id: flick
            objectName: "assetGridFlickable"
            anchors.fill: parent
            clip: true
            interactive: false
            contentWidth: width
            contentHeight: content.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
                onPressedChanged: if (pressed) scrollMemory.markUserScrolled()
            }

            // Until a restored offset is in place the content stays transparent.
            opacity: scrollMemory.restoring ? 0 : 1

            Column {
                id: content
                width: flick.width

                SingleTagFilterHeader {
                    objectName: "gridTagHeader"
                    width: content.width
                    visible: frame.headerTagId !== ""
                    height: visible ? implicitHeight : 0
                    tagId: frame.headerTagId
                    name: frame.headerTagName
                    assetCount: frame.headerTagAssetCount
                    isStarred: frame.headerTagStarred
                    tagColor: frame.headerTagColor
                    onMenuRequested: (tagId, globalX, globalY) => {
                        const local = grid.mapFromGlobal(globalX, globalY)
                        grid.tagMenuRequested(tagId, grid.mapToItem(null, local.x, local.y))
                    }
                }

                SubfoldersSection {
                    objectName: "gridSubfolders"
                    width: content.width
                    scope: grid.scope
                    folderId: frame.folderId
                    actions: cellActions
                    registry: itemRegistry
                    onFolderMenuRequested: (folderId, globalX, globalY, hasSubfolders) => {
                        const local = grid.mapFromGlobal(globalX, globalY)
                        grid.folderMenuRequested(folderId, grid.mapToItem(null, local.x, local.y), hasSubfolders)
                    }
                }

                // "Assets (n)", with Clear History in the recently viewed views and Reshuffle
                // in a random order.
                Item {
                    id: assetsHeader
                    objectName: "gridAssetsHeader"
                    width: content.width
                    visible: frame.model.count > 0
                    height: visible ? headerRow.height + 32 : 0

                    Text {
                        objectName: "gridAssetsCount"
                        x: 16
                        anchors.verticalCenter: headerRow.verticalCenter
                        text: grid.texts.text("gridAssetsCount").replace("{count}", frame.totalCount)
                        font.family: Typography.family
                        font.pixelSize: 13
                        font.weight: 600
                        color: grid.scheme.onSurface
                    }
                    Row {
                        id: headerRow
                        y: 24
                        height: 32
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        spacing: 8
                        GridHeaderButton {
                            objectName: "gridClearHistory"
                            visible: frame.showClearHistory
                            icon: "history"
                            label: grid.texts.text("gridClearHistory")
                            onClicked: frame.clearHistory()
                        }
                        GridHeaderButton {
                            objectName: "gridReshuffle"
                            visible: frame.showReshuffle
                            icon: "shuffle"
                            label: grid.texts.text("gridReshuffle")
                            onClicked: frame.reshuffle()
                        }
                    }
                }

                Item {
                    id: assetsBox
                    width: content.width
                    visible: frame.model.count > 0
                    // The list's rows start under its header; the other layouts have an inset.
                    height: !visible ? 0
                            : grid.scatter3DShown ? gallery3d.y + gallery3d.height + 8
                            : layout.y + layout.height + (grid.isList ? 0 : layout.y)

                    AssetGridLayout {
                        id: layout
                        objectName: "assetGridLayout"
                        // The 3D gallery, once it is there, takes every layout but the list.
                        visible: !grid.scatter3DShown
                        x: grid.isList ? 16 : 8
                        y: grid.isList ? listHeader.height : 8
                        width: assetsBox.width - 2 * x
                        mode: grid.isList ? AssetGridLayout.List
                              : grid.layoutMode === LayoutMode.Grid ? AssetGridLayout.Grid
                              : grid.layoutMode === LayoutMode.Justified ? AssetGridLayout.Justified
                              : AssetGridLayout.Masonry
                        tileExtent: frame.tileExtentFor(grid.zoom, grid.isList)
                        // The 3D gallery makes its own cells.
                        model: grid.scatter3DShown ? null : frame.model
                        viewportY: flick.contentY - content.y - assetsBox.y - y
                        viewportHeight: flick.height
                        cacheExtent: 400
                        onHeightChanged: capacity.restart()
                        onTileExtentChanged: capacity.restart()

                        delegate: cellComponent
                    }

                    // The grid's cell, for the flat layouts and the 3D gallery alike.
                    Component {
                        id: cellComponent
                        AssetGridItem {
                            id: cell
                            property int index: -1
                            property real tileWidth: 0
                            property real tileHeight: 0
                            scope: grid.scope
                            actions: cellActions
                            registry: itemRegistry
                            hoverLayer: grid.hoverLayer
                            asset: {
                                frame.model.revision // an edit keeps the row: read the asset again
                                return frame.model.assetAt(cell.index)
                            }
                            orderedIds: frame.model.orderedIds
                            layoutMode: grid.layoutMode
                            tileExtent: grid.isList ? -1 : cell.tileWidth
                            rowHeight: grid.isList ? cell.tileHeight : -1
                            onFocusRequested: grid.forceActiveFocus()
                            onMenuRequested: (assetId, globalX, globalY) => {
                                const local = grid.mapFromGlobal(globalX, globalY)
                                grid.assetMenuRequested(assetId, grid.mapToItem(null, local.x, local.y))
                            }

                            // A drag gesture on the card carries it (or the selection it is in)
                            // to folders, the Trash and other applications.
                            DraggableAssetWrapper {
                                id: dragger
                                anchors.fill: parent
                                assetId: cell.asset.id
                                scope: grid.scope
                                onDraggingChanged: if (dragging) cell.endHoverForDrag()
                            }
                            DragHandler {
                                target: null
                                enabled: cell.asset.id !== ""
                                onActiveChanged: if (active) dragger.startDrag()
                            }
                            // Other cards dropped onto this one are offered to be linked to it.
                            DroppableAssetRelationshipWrapper {
                                anchors.fill: parent
                                assetId: cell.asset.id
                                linking: grid.linkingAssetId !== "" && grid.linkingAssetId === cell.asset.id
                                onAssetsDropped: (ids, position) => {
                                    grid.linkingAssetId = cell.asset.id
                                    grid.assetsDroppedOnAsset(cell.asset.id, ids, position)
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 10
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Theme.colorScheme.primary
                                    opacity: parent.dragOver ? 1 : 0
                                    Behavior on opacity { NumberAnimation { duration: 140 } }
                                }
                            }
                            // In the 3D gallery a plain click flies the view to the card.
                            onSelectedByPlainClick: if (grid.scatter3DShown) grid.animateTo3dAsset(cell.index)
                        }
                    }

                    // Pinned to the top of the viewport while the rows scroll under it.
                    ListLayoutHeader {
                        id: listHeader
                        objectName: "listLayoutHeader"
                        visible: grid.isList
                        width: assetsBox.width
                        y: Math.max(0, Math.min(flick.contentY - content.y - assetsBox.y, assetsBox.height - height))
                        z: 1
                        control: frame.centerControl
                    }

                    // Without a model (while another layout shows) it makes no card.
                    Scatter3DGallery {
                        id: gallery3d
                        objectName: "scatter3DGallery"
                        x: 8
                        y: 8
                        width: assetsBox.width - 16
                        height: visible ? implicitHeight : 0
                        visible: grid.scatter3DShown
                        scope: grid.scope
                        model: grid.scatter3DShown ? frame.model : null
                        zoomLevel: grid.zoom
                        squareCards: grid.layoutMode === LayoutMode.Grid
                        cellDelegate: cellComponent
                        scrollOffset: flick.contentY
                        viewportTop: flick.contentY - content.y - assetsBox.y - y
                        viewportHeight: flick.height
                    }
                }

                // The next page on its way.
                Item {
                    width: content.width
                    visible: frame.loadingMore
                    height: visible ? 50 : 0
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        running: parent.visible
                    }
                }

                Item { width: 1; height: 32 }
            }
        }
    }

    // The 3D gallery's controls, 16 px from the top right corner, while its flag is on whatever
    // the layout: shown until the first scroll, then only while the pointer rests there.
    Item {
        objectName: "scatter3DControlsCorner"
        visible: frame.body === AssetGridFrameState.Content && grid.galleryOn
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        width: 220
        height: 44
        HoverHandler { id: cornerHover }
        Scatter3DControlsButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            scope: grid.scope
            readonly property bool shown: !scrollMemory.hasUserScrolled || cornerHover.hovered
            opacity: shown ? 1 : 0
            enabled: shown
            Behavior on opacity { NumberAnimation { duration: 140 } }
        }
    }

    // A click on the 3D gallery's card at `index` brings it to the focal plane in 320 ms.
    function animateTo3dAsset(index: int) {
        if (index < 0 || !grid.scatter3DShown)
            return
        scrollMemory.markUserScrolled()
        const spacing = gallery3d.depthSpacing
        flyTo3dAsset.to = Math.max(0, Math.min(flick.contentHeight - flick.height, index * spacing - 20))
        flyTo3dAsset.restart()
    }
    NumberAnimation {
        id: flyTo3dAsset
        target: flick
        property: "contentY"
        duration: 320
        easing.type: Easing.OutCubic
    }

    // Each view reopens where the user left it; near the end the next page is asked for.
    AssetGridScrollMemory {
        id: scrollMemory
        flickable: flick
        viewKey: frame.viewKey
        onNextPageWanted: frame.loadMore()
        onScrolled: (pixelsAbove) => frame.loadPreviousWhenDue(pixelsAbove)
    }
    // A page put in front of the window: what was on screen stays where it was.
    Connections {
        target: frame.model
        function onRowsAddedAbove(count: int) {
            if (grid.scatter3DShown)
                return
            const shift = layout.layoutRowsAddedAbove(count)
            // The content is as tall as the new rows make it before the view moves: the scroll
            // must not look like the end of the content.
            content.forceLayout()
            flick.contentY += shift
        }
    }

    // After the layout's frame: how many tiles fill a page.
    Timer {
        id: capacity
        interval: 0
        // The list publishes no capacity.
        onTriggered: if (!grid.isList) frame.publishPageCapacity(layout.tileExtent, layout.mode === AssetGridLayout.Masonry, flick.height, layout.width)
    }
    onHeightChanged: capacity.restart()

}
