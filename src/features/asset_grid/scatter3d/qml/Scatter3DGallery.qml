pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.AssetGrid3D

// The 3D scatter gallery as the grid's assets section: the backdrop over the visible viewport,
// the cards of the scene's depth window, and the pointer, which moves the backdrop's light at
// once and the scene's vanishing point when the grid scrolls.
Item {
    id: gallery

    property AppScope scope: null
    property var model: null
    property real zoomLevel: 0
    property bool squareCards: false
    // The grid's cell (as the flat layouts make it).
    property Component cellDelegate: null
    property real scrollOffset: 0
    property real viewportTop: 0
    property real viewportHeight: 0
    readonly property real depthSpacing: sliver.depthSpacing
    readonly property alias sliver: sliver

    implicitHeight: sliver.implicitHeight

    // The backdrop fills the visible part of the gallery's own stretch: while the grid's headers
    // above it are on screen it starts under them instead of painting over them.
    Scatter3DBackground {
        objectName: "scatter3DBackground"
        readonly property real shownTop: Math.max(0, gallery.viewportTop)
        y: shownTop
        width: gallery.width
        height: Math.max(0, gallery.viewportTop + gallery.viewportHeight - shownTop)
        visible: drawn && sliver.implicitHeight > 0
        scope: gallery.scope
        type: sliver.backgroundType
        color: sliver.backgroundColor
        source: sliver.backgroundSource
        overlayOpacity: sliver.overlayOpacity
        hoverPosition: sliver.hoverPosition
    }

    SliverPrecomputedScatter3DGrid {
        id: sliver
        objectName: "scatter3DGrid"
        width: gallery.width
        height: implicitHeight
        scope: gallery.scope
        model: gallery.model
        zoomLevel: gallery.zoomLevel
        squareCards: gallery.squareCards
        scrollOffset: gallery.scrollOffset
        viewportTop: gallery.viewportTop
        viewportHeight: gallery.viewportHeight
        cellDelegate: gallery.cellDelegate
        delegate: Component {
            Scatter3DItemCard {}
        }
    }

    // Does not take the cards' input: it only watches where the pointer is.
    HoverHandler {
        id: pointer
        onPointChanged: sliver.hoverPosition = hovered ? Qt.point(point.position.x, point.position.y - gallery.viewportTop) : Qt.point(0, 0)
        onHoveredChanged: if (!hovered) sliver.hoverPosition = Qt.point(0, 0)
    }
}
