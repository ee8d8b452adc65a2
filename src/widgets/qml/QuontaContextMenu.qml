pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A context menu at the pointer: a frosted panel of rows (with submenus, sections and an asset
// header) in the window's overlay, over a clear layer that closes it on any click beside it and
// keeps that click from what lies below. answered(id) once with the picked id, answered(undefined)
// when closed without a pick. Placement follows ContextMenuGeometry from the estimated height.
Item {
    id: root
    objectName: "quontaContextMenu"

    property point position
    property var items: []
    property real estimatedHeight: 16
    // {assetId, name, badge, thumbnailPath (an image address)}; null: no asset header.
    property var asset: null
    // The tag header's map (TagContextMenuHeader); null: no tag header.
    property var tag: null

    signal answered(var result)
    property bool settled: false
    // The submenu panel open now (one at a time) and the row it belongs to.
    property Item openSubmenu: null

    // Placed by the panel's real height once its rows are made (the estimate only before).
    readonly property var placement: ContextMenuGeometry.placeMenu(width, height, position.x, position.y,
                                                                   panel.contentHeight > 0 ? panel.contentHeight : estimatedHeight)

    // Lies over the router's overlay, so positions are the window's.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    function open() { settled = false }
    function dismiss() { finish(undefined) }
    function finish(result) {
        if (settled)
            return
        settled = true
        answered(result)
    }

    ModalBarrier {
        objectName: "contextMenuOutside"
        keyTarget: panel
        onTapped: root.dismiss()
    }

    ContextMenuPanel {
        id: panel
        objectName: "contextMenuPanel"
        menuRoot: root
        rows: root.items
        asset: root.asset
        tag: root.tag
        panelWidth: root.placement.width
        maxHeight: root.placement.maxHeight
        x: root.placement.x
        y: root.placement.y
        originX: root.placement.originX
        originY: root.placement.originY
        focus: true
    }

    // One panel of rows: the menu's own, or a submenu's beside its row.
    component ContextMenuPanel: Item {
        id: p
        property Item menuRoot: null
        property var rows: []
        property var asset: null
        property var tag: null
        property real panelWidth: 300
        property real maxHeight: 400
        property int originX: 0
        property int originY: 0
        // The row whose submenu this panel is (a ContextMenuItemRow, typed loosely: the two files
        // name each other); null for the menu itself.
        property var parentRow: null
        readonly property bool hovered: hover.hovered
        readonly property real contentHeight: column.implicitHeight

        width: panelWidth
        height: Math.min(column.implicitHeight, maxHeight)

        transformOrigin: originX === 0 ? (originY === 0 ? Item.TopLeft : Item.BottomLeft)
                                       : (originY === 0 ? Item.TopRight : Item.BottomRight)
        scale: 0.95
        opacity: 0
        Component.onCompleted: { scale = 1; opacity = 1 }
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.InCubic } }

        HoverHandler {
            id: hover
            onHoveredChanged: if (p.parentRow) p.parentRow.panelHoverChanged(hovered)
        }

        GlassModalContainer {
            anchors.fill: parent
            borderRadius: 12
            blurSigma: 12
            showAmbientGlow: true
            // Rows lie over cards and their texts: a dense tint keeps the menu's own legible.
            surfaceColor: GlassLighting.flat ? undefined
                          : Qt.rgba(Theme.colorScheme.surface.r, Theme.colorScheme.surface.g, Theme.colorScheme.surface.b, Theme.isDark ? 0.93 : 0.96)
            Item { width: p.width; height: p.height }
        }

        Flickable {
            anchors.fill: parent
            clip: contentHeight > height
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: column
                width: p.width
                topPadding: 8
                bottomPadding: 8

                ContextMenuHeader {
                    visible: p.asset !== null && p.asset !== undefined
                    width: parent.width
                    asset: p.asset
                }
                TagContextMenuHeader {
                    objectName: "tagContextMenuHeader"
                    visible: p.tag !== null && p.tag !== undefined
                    width: parent.width
                    tag: p.tag === undefined ? null : p.tag
                }
                Repeater {
                    model: p.rows
                    delegate: Column {
                        id: entry
                        required property var modelData
                        width: column.width
                        Rectangle {
                            visible: entry.modelData.dividerBefore
                            x: 12
                            width: parent.width - 24
                            height: visible ? 10 : 0
                            color: "transparent"
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 1
                                color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.12)
                            }
                        }
                        ContextMenuSection {
                            visible: entry.modelData.sectionTitle !== ""
                            width: parent.width
                            title: entry.modelData.sectionTitle
                        }
                        ContextMenuItemRow {
                            width: parent.width
                            item: entry.modelData
                            menuRoot: p.menuRoot
                            panel: p
                        }
                    }
                }
            }
        }
    }

    // What a row makes for its submenu.
    property Component submenuComponent: Component {
        ContextMenuPanel {}
    }
}
