pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetHover
import Quonta.Playback
import Quonta.Widgets

// The current asset as large as it fits: its picture (the still under a video), the video of
// the presentation player fading in 150 ms after it opened; the wheel zooms about the pointer,
// a drag pans, and both hide the chrome at once; a tap shows it and plays or pauses a video.
Item {
    id: root
    objectName: "presentationViewport"
    property PresentationController controller: null
    property bool videoShown: false
    readonly property size fitted: controller ? controller.fittedSize(Qt.size(width, height)) : Qt.size(0, 0)
    property real zoom: 1
    // The page outlives its openings: each new one binds its asset.
    onControllerChanged: if (controller) controller.bindCurrent(picture.sources)

    Connections {
        target: root.controller
        function onCurrentChanged() {
            root.zoom = 1
            content.x = (root.width - content.width) / 2
            content.y = (root.height - content.height) / 2
            root.videoShown = false
            revealVideo.stop()
        }
        function onIsVideoReadyChanged() {
            if (root.controller.isVideoReady && !root.videoShown)
                revealVideo.restart()
        }
    }
    Timer {
        id: revealVideo
        interval: 150
        onTriggered: root.videoShown = root.controller !== null && root.controller.isVideoReady
    }

    Item {
        id: content
        width: root.fitted.width
        height: root.fitted.height
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        scale: root.zoom
        transformOrigin: Item.TopLeft

        AssetThumbnail {
            id: picture
            objectName: "presentationPicture"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            previewSize: "large"
            allowOriginal: true
            sources.scope: root.controller ? root.controller.scope : null
            Component.onCompleted: if (root.controller) root.controller.bindCurrent(sources)
            Connections {
                target: root.controller
                function onCurrentChanged() { root.controller.bindCurrent(picture.sources) }
            }
        }
        VideoSurface {
            objectName: "presentationVideo"
            anchors.fill: parent
            visible: root.controller !== null && root.controller.isVideo && root.controller.videoController !== null
            player: root.controller ? root.controller.player : null
            fit: VideoSurface.Contain
            opacity: root.videoShown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
    }

    DragHandler {
        target: content
        onActiveChanged: if (active && root.controller) root.controller.hideChromeForAssetInteraction()
    }
    WheelHandler {
        onWheel: event => {
            if (!root.controller)
                return
            root.controller.hideChromeForAssetInteraction()
            const next = root.controller.wheelScale(root.zoom, event.angleDelta.y)
            if (next === root.zoom)
                return
            // The point under the pointer stays where it is.
            const px = event.x, py = event.y
            content.x = px - (px - content.x) * next / root.zoom
            content.y = py - (py - content.y) * next / root.zoom
            root.zoom = next
        }
    }
    TapHandler {
        onTapped: {
            if (!root.controller)
                return
            root.controller.showChrome()
            if (root.controller.isVideo)
                root.controller.togglePlayback()
        }
    }
}
