import QtQuick
import Quonta.AnimatedPictures
import Quonta.AssetDisplay
import Quonta.Localization
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// A still or animated picture at full size in the zoom viewer, turned and mirrored by the
// image settings. The picture is decoded at the size it shows; once a zoom in settles it is
// decoded again at the zoomed size, up to the original's, over the first decode. An encrypted
// original shows a spinner until its loopback address is known; with nothing drawable, the
// fallback tile. While the regions tool runs on the picture, its canvas lies in the turned
// content (the viewer pans only while Space is held) and its draft bar over the view.
Item {
    id: root
    objectName: "imagePreview"

    property AssetDisplayViewState viewer: null
    property RegionToolHost regionTool: null
    readonly property bool regionMode: regionTool !== null && regionTool.active
    readonly property ImageDisplaySettings settings: viewer && viewer.display ? viewer.display.imageDisplaySettings : null
    readonly property int drawing: viewer ? viewer.imageDrawing : AssetDisplayViewState.DrawFallback
    // The fitted picture's size in the view, before the zoom.
    readonly property size fitted: {
        const w = viewer ? viewer.pixelWidth : 0, h = viewer ? viewer.pixelHeight : 0
        if (w < 1 || h < 1)
            return Qt.size(width, height)
        const s = Math.min(width / w, height / h)
        return Qt.size(w * s, h * s)
    }
    function decodeSize(zoom: real): size {
        const dpr = Screen.devicePixelRatio
        let w = Math.ceil(fitted.width * zoom * dpr), h = Math.ceil(fitted.height * zoom * dpr)
        const ow = viewer ? viewer.pixelWidth : 0, oh = viewer ? viewer.pixelHeight : 0
        if (ow > 0 && oh > 0 && (w > ow || h > oh)) {
            w = ow
            h = oh
        }
        return Qt.size(Math.max(1, w), Math.max(1, h))
    }

    // Another asset: the zoom starts again, and after the frame the transform and fit too.
    Connections {
        target: root.viewer
        function onShownIdChanged() {
            if (root.viewer.shownId === viewport.shownId)
                return
            viewport.shownId = root.viewer.shownId
            viewport.resetTo(0.93)
            resetAfterFrame.restart()
        }
    }
    Timer {
        id: resetAfterFrame
        interval: 0
        onTriggered: if (root.settings) root.settings.reset()
    }
    Connections {
        target: root.settings
        property bool lastFit: true
        function onFitScreenChanged() {
            if (root.settings.fitScreen === lastFit)
                return
            lastFit = root.settings.fitScreen
            viewport.resetTo(root.settings.startScale)
        }
    }
    Binding {
        target: root.viewer && root.viewer.display ? root.viewer.display.assetDragging : null
        property: "dragging"
        value: viewport.dragging
        when: root.drawing === AssetDisplayViewState.DrawImage || root.drawing === AssetDisplayViewState.DrawAnimated
    }

    ZoomViewport {
        id: viewport
        objectName: "imageZoomViewport"
        property string shownId: root.viewer ? root.viewer.shownId : ""
        anchors.fill: parent
        visible: root.drawing === AssetDisplayViewState.DrawImage || root.drawing === AssetDisplayViewState.DrawAnimated
        startScale: 0.93
        panEnabled: !root.regionMode || (regionCanvas.item !== null && (regionCanvas.item as RegionCanvasLayer).panning)
        doubleTapZoom: !root.regionMode
        Component.onCompleted: resetTo(0.93)
        onTapped: if (root.viewer) root.viewer.toggleAnimatedPlayback()
        // A double click on a saved region opens the regions tool on it instead of zooming.
        onDoubleTapped: (position) => {
            if (regionHover.beginEditAt(position))
                viewport.claimDoubleTap()
        }
        onMatrixChanged: regionHover.relayout()

        HoverHandler {
            onPointChanged: if (hovered) regionHover.hoverAt(point.position)
            onHoveredChanged: if (!hovered) regionHover.leave()
        }

        Item {
            id: content
            width: viewport.width
            height: viewport.height
            transform: Matrix4x4 { matrix: viewport.matrix }

            Item {
                id: turned
                anchors.fill: parent
                rotation: root.settings ? root.settings.rotation : 0
                transform: Scale {
                    origin.x: turned.width / 2
                    origin.y: turned.height / 2
                    xScale: root.settings && root.settings.flipX ? -1 : 1
                    yScale: root.settings && root.settings.flipY ? -1 : 1
                }

                // The cached preview (or, without one, the spinner) stands in only for an
                // original that is slow to decode: decoded and drawn beside a quick one, it only
                // delayed the original's frame.
                Image {
                    id: placeholder
                    property bool wanted: false
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                    visible: base.status !== Image.Ready && source != ""
                    source: wanted && base.status !== Image.Ready && root.viewer && root.viewer.imagePlaceholder !== ""
                            && root.drawing === AssetDisplayViewState.DrawImage && root.width > 0
                            ? root.viewer.pictureUrl(root.viewer.imagePlaceholder) : ""
                    // Qt 6.4's qmllint types Qt.size() as a QSizeF; sourceSize takes it at run time.
                    sourceSize: root.decodeSize(1) // qmllint disable type
                }
                Timer {
                    id: placeholderDelay
                    interval: 150
                    onTriggered: placeholder.wanted = base.status !== Image.Ready
                }
                Image {
                    id: base
                    objectName: "imagePreviewPicture"
                    onSourceChanged: {
                        placeholder.wanted = false
                        placeholderDelay.restart()
                    }
                    anchors.centerIn: parent
                    width: root.viewer && root.viewer.imageNaturalSize ? implicitWidth : parent.width
                    height: root.viewer && root.viewer.imageNaturalSize ? implicitHeight : parent.height
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                    smooth: true
                    // Drawn at about its decoded size, the picture needs no smaller levels; making
                    // them held up its first frame. Only a view zoomed out below half uses them.
                    mipmap: viewport.settledScale < 0.5
                    // Asked only once the view has its size, so the first decode is the one shown.
                    source: root.drawing === AssetDisplayViewState.DrawImage && root.viewer && root.width > 0 && root.height > 0
                            ? root.viewer.pictureUrl(root.viewer.imageSource) : ""
                    // Qt 6.4's qmllint types Qt.size() as a QSizeF; sourceSize takes it at run time.
                    sourceSize: root.decodeSize(1) // qmllint disable type
                }
                // The zoomed-in decode, over the first one once it is ready; a newer zoom
                // replaces the request in flight.
                Image {
                    id: detail
                    anchors.fill: base
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                    smooth: true
                    readonly property bool wanted: base.status === Image.Ready && viewport.settledScale > 1.05
                                                   && !(root.viewer && root.viewer.imageNaturalSize)
                    visible: wanted && status === Image.Ready
                    source: wanted ? base.source : ""
                    // Qt 6.4's qmllint types Qt.size() as a QSizeF; sourceSize takes it at run time.
                    sourceSize: wanted ? root.decodeSize(viewport.settledScale) : Qt.size(0, 0) // qmllint disable type
                }
                Loader {
                    id: regionCanvas
                    anchors.fill: parent
                    z: 1
                    active: root.regionMode && root.regionTool.sizeKnown
                    sourceComponent: RegionCanvasLayer {
                        host: root.regionTool // qmllint disable unqualified
                        viewScale: viewport.scale // qmllint disable unqualified
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: root.drawing === AssetDisplayViewState.DrawAnimated
                    // Qt 6.4 refuses bound components in a Loader, so the component reads the outer ids through its context.
                    sourceComponent: AnimatedRasterPlayer {
                        scope: root.viewer ? root.viewer.scope : null // qmllint disable unqualified
                        source: root.viewer && root.viewer.encrypted ? root.viewer.imageSource : "" // qmllint disable unqualified
                        playbackScopeId: root.viewer ? "detail:" + root.viewer.shownId : "" // qmllint disable unqualified
                        Component.onCompleted: if (root.viewer) root.viewer.bindAnimated(state) // qmllint disable unqualified
                    }
                }
            }
        }
    }

    // The names of the region assets under the pointer.
    RegionViewerHoverState {
        id: regionHover
        scope: root.viewer ? root.viewer.scope : null
        assetId: root.viewer && viewport.visible ? root.viewer.shownId : ""
        sourceWidth: root.viewer ? root.viewer.pixelWidth : 0
        sourceHeight: root.viewer ? root.viewer.pixelHeight : 0
        layoutBox: turned
        view: viewport
    }
    Connections {
        target: root.settings
        function onRotationChanged() { regionHover.relayout() }
        function onFlipXChanged() { regionHover.relayout() }
        function onFlipYChanged() { regionHover.relayout() }
    }
    Rectangle {
        objectName: "regionHoverLabel"
        visible: regionHover.label !== ""
        x: regionHover.labelPosition.x
        y: regionHover.labelPosition.y
        z: 2
        width: Math.min(200, hoverName.implicitWidth + 16)
        height: hoverName.implicitHeight + 8
        radius: 6
        color: Theme.colorScheme.surface
        border.width: 1
        border.color: Theme.colorScheme.outlineVariant
        Text {
            id: hoverName
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            verticalAlignment: Text.AlignVCenter
            text: regionHover.label
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.colorScheme.onSurface
            font.family: Typography.family
            font.pixelSize: Typography.caption
        }
    }

    RegionDraftControls {
        anchors.fill: parent
        visible: root.regionMode
        host: root.regionMode ? root.regionTool : null
        layoutBox: regionCanvas.item as RegionCanvasLayer
        viewTransform: viewport.matrix
        turn: root.settings ? root.settings.rotation + (root.settings.flipX ? 1000 : 0) + (root.settings.flipY ? 2000 : 0) : 0
    }
    Rectangle {
        objectName: "regionsUnavailable"
        visible: root.regionMode && !root.regionTool.sizeKnown
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        width: unavailable.implicitWidth + 24
        height: unavailable.implicitHeight + 10
        radius: height / 2
        color: Colors.shade(0.7)
        Text {
            id: unavailable
            anchors.centerIn: parent
            text: Localization.current.text("regionsUnavailable")
            color: Colors.white
            font.family: Typography.family
            font.pixelSize: Typography.caption
        }
    }

    ThumbnailBusyIndicator {
        anchors.centerIn: parent
        visible: root.drawing === AssetDisplayViewState.WaitForUrl
                 || (root.drawing === AssetDisplayViewState.DrawImage && base.status === Image.Loading && placeholder.wanted
                     && !placeholder.visible)
    }

    Loader {
        anchors.fill: parent
        active: root.drawing === AssetDisplayViewState.DrawFallback
        // Qt 6.4 refuses bound components in a Loader, so the component reads the outer ids through its context.
        sourceComponent: ImageFallback {
            viewer: root.viewer // qmllint disable unqualified
        }
    }

    component ImageFallback: Rectangle {
        id: fallback
        property AssetDisplayViewState viewer: null
        objectName: "imageFallback"
        color: Colors.darkTile
        Column {
            anchors.centerIn: parent
            spacing: 14
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: fallback.viewer ? fallback.viewer.fallbackIcon : "description"
                size: 96
                color: Colors.light(0.24)
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: fallback.viewer ? fallback.viewer.fileName : ""
                color: Colors.white
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.bold: true
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: mime.implicitWidth + 16
                height: mime.implicitHeight + 6
                radius: height / 2
                color: Colors.light(0.1)
                Text {
                    id: mime
                    anchors.centerIn: parent
                    text: fallback.viewer ? fallback.viewer.mimeType.toUpperCase() : ""
                    color: Colors.light(0.7)
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                }
            }
            QuontaButton {
                objectName: "openInSystemButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: fallback.viewer !== null && fallback.viewer.canOpenInSystem
                label: Localization.current.text("displayOpenInSystem")
                action: () => fallback.viewer.openInSystem()
            }
        }
    }
}
