pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetDisplay
import Quonta.Playback

// A video on the detail player, over its preview picture until the first frame; Control and
// the wheel zoom it. A click plays or pauses; a start that failed says why.
Item {
    id: root
    objectName: "videoPreview"

    property AssetDisplayViewState viewer: null

    DetailMediaPlayback {
        id: playback
        service: root.viewer ? root.viewer.playerService : null
        source: root.viewer ? root.viewer.mediaSource : ""
    }

    ZoomViewport {
        id: viewport
        anchors.fill: parent
        wheelNeedsControl: true
        doubleTapZoom: false
        startScale: 0.93
        Component.onCompleted: resetTo(0.93)
        onTapped: if (root.viewer) root.viewer.togglePlayback()

        Item {
            width: viewport.width
            height: viewport.height
            transform: Matrix4x4 { matrix: viewport.matrix }
            Image {
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                visible: surface.framesRendered === 0
                source: root.viewer && root.viewer.previewPath !== "" ? root.viewer.pictureUrl(root.viewer.previewPath) : ""
                sourceSize: Qt.size(1280, 1280) // qmllint disable type
            }
            VideoSurface {
                id: surface
                objectName: "videoSurface"
                anchors.fill: parent
                player: playback.player
                fit: VideoSurface.Contain
                outputSize: playback.videoOutput ? playback.videoOutput.outputSize : Qt.size(0, 0)
                opacity: framesRendered > 0 ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
    }
    PlaybackError {
        anchors.centerIn: parent
        message: playback.errorText
    }
}
