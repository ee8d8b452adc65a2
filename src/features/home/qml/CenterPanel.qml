pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quonta.Home
import Quonta.Theme

// The middle column of a library window. The history's base entry decides the column: the
// asset grid, or a tag group page (its header, then its tags or its assets); the command
// surface and the import strip frame it. A current detail view or graph is drawn over the
// column, which stays beneath with its scroll position and loaded assets. The whole panel takes
// files and web items dragged in from outside; the application's own asset drags are refused.
//
// The parts other features build are slots: each is a Component that an empty slot leaves
// empty. Loaded items are given `groupId` (tag group parts) or `assetId` (covers) when they
// declare it.
Item {
    id: panel

    property Component assetGrid: null        // the asset grid
    property Component filterBar: null        // the active filter chips
    property Component controlBar: null       // count, sort, layout, 3D gallery, zoom
    property Component tagGroupHeader: null   // a tag group page's header
    property Component tagGroupTags: null     // a tag group page's tags
    property Component importProgressBar: null
    property Component smartFolderHud: null   // the floating smart-folder editor
    property Component assetGraph: null
    property Component assetDisplay: null     // the detail view
    // Imports what was dropped from outside: called with { urls, text, html, formats }.
    property var dropHandler: null

    // Space kept free at the top for the window's title bar.
    property real topInset: 0

    readonly property alias viewState: panelState

    CenterPanelState {
        id: panelState
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: panel.topInset
        spacing: 0

        Loader {
            id: header
            Layout.fillWidth: true
            active: panelState.content !== CenterPanelState.Grid && panel.tagGroupHeader !== null
            visible: active
            sourceComponent: panel.tagGroupHeader
            Binding {
                target: header.item
                property: "groupId"
                value: panelState.tagGroupId
                when: header.item !== null && "groupId" in header.item
            }
        }
        CenterCommandSurface {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: panelState.commandSurface && (panel.filterBar !== null || panel.controlBar !== null)
            filterBar: panel.filterBar
            controlBar: panel.controlBar
        }
        Item {
            objectName: "centerContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Loader {
                id: grid
                objectName: "assetGridSlot"
                anchors.fill: parent
                active: panelState.content !== CenterPanelState.TagRows && panel.assetGrid !== null
                sourceComponent: panel.assetGrid
            }
            Loader {
                id: tagRows
                anchors.fill: parent
                active: panelState.content === CenterPanelState.TagRows && panel.tagGroupTags !== null
                sourceComponent: panel.tagGroupTags
                Binding {
                    target: tagRows.item
                    property: "groupId"
                    value: panelState.tagGroupId
                    when: tagRows.item !== null && "groupId" in tagRows.item
                }
            }
        }
        Loader {
            Layout.fillWidth: true
            active: panel.importProgressBar !== null
            visible: active
            sourceComponent: panel.importProgressBar
        }
    }

    // One drop region over the whole panel.
    DropArea {
        anchors.fill: parent
        onEntered: drag => panel.answerDrag(drag)
        onPositionChanged: drag => panel.answerDrag(drag)
        onExited: panelState.externalDragActive = false
        onDropped: drop => {
            panelState.externalDragActive = false
            if (!panel.dropHandler || !panelState.acceptsExternalDrag(panel.offered(drop))) {
                drop.accepted = false
                return
            }
            drop.accept(Qt.CopyAction)
            panel.dropHandler({ urls: drop.urls, text: drop.text, html: drop.html, formats: panel.offered(drop) })
        }
    }

    // What a drag offers: the formats of its data and, for drags made inside this window, its keys.
    function offered(drag) {
        return drag.formats.concat(drag.keys)
    }

    // Without a handler there is nothing to import with: no overlay promises it.
    function answerDrag(drag) {
        if (panel.dropHandler && panelState.acceptsExternalDrag(offered(drag))) {
            panelState.externalDragActive = true
            drag.accept(Qt.CopyAction)
        } else {
            drag.accepted = false
        }
    }

    ExternalDragOverlay {
        objectName: "externalDragOverlay"
        anchors.fill: parent
        visible: panelState.externalDragActive
    }

    Loader {
        anchors.fill: parent
        active: panel.smartFolderHud !== null
        sourceComponent: panel.smartFolderHud
    }

    Rectangle {
        id: graphCover
        objectName: "graphCover"
        anchors.fill: parent
        // Below the window's title bar, like the grid.
        anchors.topMargin: panel.topInset
        visible: panelState.cover === CenterPanelState.GraphCover
        color: Theme.colorScheme.surface
        Behavior on color { ColorAnimation { duration: 200 } }
        // One view per asset: another asset gets a fresh graph.
        Repeater {
            model: graphCover.visible && panel.assetGraph !== null ? [panelState.coverAssetId] : []
            delegate: Loader {
                id: graph
                required property string modelData
                width: graphCover.width
                height: graphCover.height
                sourceComponent: panel.assetGraph
                onLoaded: {
                    if ("assetId" in item)
                        item["assetId"] = modelData
                }
            }
        }
    }

    Rectangle {
        id: detailCover
        objectName: "detailCover"
        anchors.fill: parent
        // The detail view reaches under the title bar.
        anchors.topMargin: -40
        visible: panelState.cover === CenterPanelState.DetailCover
        color: panelState.immersiveBackground ? Theme.tokens.glassSurface : Theme.colorScheme.surface
        Behavior on color { ColorAnimation { duration: 200 } }
        // The grid stays under the cover: a pointer resting on a part of the detail view that
        // takes no hover would otherwise arm the hidden card beneath (its magnifier box opened
        // over the viewer).
        HoverHandler {
            blocking: true
        }
        Loader {
            id: detail
            anchors.fill: parent
            active: detailCover.visible && panel.assetDisplay !== null
            sourceComponent: panel.assetDisplay
            Binding {
                target: detail.item
                property: "assetId"
                value: panelState.coverAssetId
                when: detail.item !== null && "assetId" in detail.item
            }
        }
    }
}
