pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetDisplay
import Quonta.Widgets

// An SVG drawing in the zoom viewer, redrawn at the zoom once it settles. An encrypted one is
// read from its loopback address; until it has drawn, a spinner.
Item {
    id: root
    objectName: "svgPreview"

    property AssetDisplayViewState viewer: null

    Binding {
        target: root.viewer && root.viewer.display ? root.viewer.display.assetDragging : null
        property: "dragging"
        value: viewport.dragging
    }

    ZoomViewport {
        id: viewport
        anchors.fill: parent
        startScale: 0.93
        Component.onCompleted: resetTo(0.93)

        SvgDrawing {
            id: drawing
            objectName: "svgDrawing"
            width: viewport.width
            height: viewport.height
            transform: Matrix4x4 { matrix: viewport.matrix }
            source: root.viewer ? root.viewer.mediaSource : ""
            renderScale: Math.max(1, viewport.settledScale)
        }
    }
    ThumbnailBusyIndicator {
        anchors.centerIn: parent
        visible: !drawing.ready
    }
}
