pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetDisplay
import Quonta.Playback
import Quonta.Theme
import Quonta.Widgets

// A video on the detail player, over its preview picture until the first frame; Control and
// the wheel zoom it. A click plays or pauses; a start that failed says why. A clip plays its
// source inside its range, labelled by a badge.
Item {
    id: root
    objectName: "videoPreview"

    property AssetDisplayViewState viewer: null
    // A frame of this source is on the surface. The next video of the same kind keeps this view
    // and the player, whose surface shows the previous video's last frame until this one's
    // first: frames count only once this source started, and until then its picture shows.
    readonly property bool drawing: playback.started && surface.framesRendered > 0

    DetailMediaPlayback {
        id: playback
        onStartedChanged: if (playback.started) surface.restartCount()
        service: root.viewer ? root.viewer.playerService : null
        source: root.viewer ? root.viewer.mediaSource : ""
        take: root.viewer ? root.viewer.playbackTake : 0
        clipStartUs: root.viewer ? root.viewer.clipStartUs : 0
        clipEndUs: root.viewer ? root.viewer.clipEndUs : 0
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
                objectName: "videoPreviewPicture"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                visible: !root.drawing
                source: root.viewer && root.viewer.previewPath !== "" ? root.viewer.pictureUrl(root.viewer.previewPath) : ""
                // Qt 6.4's qmllint types Qt.size() as a QSizeF; sourceSize takes it at run time.
                sourceSize: Qt.size(1280, 1280) // qmllint disable type
            }
            VideoSurface {
                id: surface
                objectName: "videoSurface"
                anchors.fill: parent
                player: playback.player
                fit: VideoSurface.Contain
                outputSize: playback.videoOutput ? playback.videoOutput.outputSize : Qt.size(0, 0)
                visible: root.drawing
                opacity: root.drawing ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
            Rectangle {
                objectName: "clipRangeBadge"
                visible: root.viewer !== null && root.viewer.clipBadge !== ""
                x: 18
                y: 18
                width: badgeRow.width + 20
                height: badgeRow.height + 12
                radius: height / 2
                color: Colors.shade(0.7)
                border.width: 1
                border.color: Theme.colorScheme.primary
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "content_cut"
                        size: 16
                        color: Theme.colorScheme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 360)
                        text: root.viewer ? root.viewer.clipBadge : ""
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Colors.white
                        font.family: Typography.family
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
            }
        }
    }
    PlaybackError {
        anchors.centerIn: parent
        message: playback.errorText
    }
}
