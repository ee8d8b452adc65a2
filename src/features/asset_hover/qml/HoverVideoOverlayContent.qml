import QtQuick
import Quonta.AssetGrid
import Quonta.AssetHover
import Quonta.Playback
import Quonta.Theme
import Quonta.Widgets

// The open video overlay over the whole window: the dimmer, the catcher that takes every pointer
// movement outside the box, and the box beside the card playing the asset on the shared hover
// player: its still until the first frame, the hover-to-scrub band, the play, volume and time
// row, the timeline and the full-screen button; the wheel zooms the picture, which pans while
// zoomed. A click plays or pauses, a double click opens the asset, a secondary click
// counts as leaving the box. An animated picture plays in the box on a player of its own, with
// its play and time row.
Item {
    id: content
    objectName: "hoverVideoOverlay"

    property HoverVideoPreviewState overlay: null
    property GridCellActions actions: null
    readonly property alias playback: playback

    anchors.fill: parent
    z: 1000

    // Reads the anchor once the box opened; a second opening does not move it.
    readonly property rect box: overlay ? overlay.boxRect(Qt.size(width, height), overlay.anchor) : Qt.rect(0, 0, 0, 0)
    property real entrance
    NumberAnimation on entrance { from: 0; to: 1; duration: QuontaMotion.durationOf(200); easing.type: Easing.OutQuad }

    HoverVideoPlayback {
        id: playback
        overlay: content.overlay
    }

    function present() {
        if (!content.overlay || !content.overlay.openPresentation(content.parent))
            return
        playback.stopPlayer()
        content.overlay.close()
    }
    Timer {
        id: afterDelivery
        interval: 0
        onTriggered: {
            if (content.overlay && catcher.containsMouse)
                content.overlay.outsideHover(Qt.point(catcher.mouseX, catcher.mouseY))
        }
    }

    Rectangle {
        objectName: "hoverVideoOverlayDimmer"
        anchors.fill: parent
        color: "black"
        opacity: 0.6 * content.entrance
    }

    MouseArea {
        id: catcher
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPositionChanged: (mouse) => { if (content.overlay) content.overlay.outsideHover(Qt.point(mouse.x, mouse.y)) }
        onEntered: afterDelivery.restart()
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: boxItem
        objectName: "hoverVideoOverlayBox"
        x: content.box.x
        y: content.box.y
        width: content.box.width
        height: content.box.height
        opacity: content.entrance

        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 10
            anchors.bottomMargin: -10
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.7)
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "black"
        }

        Item {
            id: viewport
            anchors.fill: parent
            anchors.margins: 2
            clip: true

          // The still and the moving picture zoom and pan together.
          Item {
            width: viewport.width
            height: viewport.height
            transform: [
                Scale { xScale: playback.zoomScale; yScale: playback.zoomScale },
                Translate { x: playback.zoomX; y: playback.zoomY }
            ]

            AssetThumbnail {
                id: still
                anchors.fill: parent
                previewSize: "large"
                allowOriginal: true
                fillMode: Image.PreserveAspectFit
                Component.onCompleted: if (content.overlay) content.overlay.bindThumbnail(still.sources)
            }
            Item {
                anchors.fill: parent
                layer.enabled: true
                opacity: playback.ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(220) } }
                Loader {
                    anchors.fill: parent
                    active: playback.animated
                    source: "HoverOverlayAnimatedPicture.qml"
                    onLoaded: {
                        const picture = item as HoverOverlayAnimatedPicture
                        picture.overlay = content.overlay
                        picture.playback = content.playback
                    }
                }
                VideoSurface {
                    id: surface
                    objectName: "hoverVideoSurface"
                    visible: !playback.animated
                    anchors.fill: parent
                    player: playback.videoOutput ? playback.videoOutput.player : null
                    outputSize: playback.videoOutput ? playback.videoOutput.outputSize : Qt.size(-1, -1)
                    fit: VideoSurface.Contain
                }
            }
          }
        }

        MouseArea {
            id: inBox
            objectName: "hoverVideoInteraction"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            property bool showControls: false
            property point last
            property bool panning: false
            onEntered: if (content.overlay) content.overlay.overlayEntered()
            onPressed: (mouse) => { last = Qt.point(mouse.x, mouse.y); panning = false }
            onReleased: if (panning) playback.panEnded()
            onCanceled: if (panning) playback.panEnded()
            // One notch (120) is a scroll of 100; up zooms in.
            onWheel: (wheel) => playback.wheelZoom(Qt.point(wheel.x, wheel.y), -wheel.angleDelta.y / 1.2, Qt.size(width, height))
            onExited: {
                showControls = false
                playback.overlayExit()
            }
            onPositionChanged: (mouse) => {
                if (content.overlay)
                    content.overlay.overlayEntered()
                showControls = mouse.y > 0.8 * height
                if (!pressed || !playback.zoomed)
                    return
                if (!panning && Math.abs(mouse.x - last.x) + Math.abs(mouse.y - last.y) < 4)
                    return
                if (!panning) {
                    panning = true
                    playback.panStarted()
                }
                playback.pan(Qt.point(mouse.x - last.x, mouse.y - last.y), Qt.size(width, height))
                last = Qt.point(mouse.x, mouse.y)
            }
            onClicked: (mouse) => {
                if (panning)
                    return
                if (mouse.button === Qt.RightButton)
                    playback.overlayExit()
                else
                    playback.togglePlay()
            }
            onDoubleClicked: (mouse) => {
                if (mouse.button !== Qt.LeftButton || !content.overlay)
                    return
                if (content.actions)
                    content.actions.open(content.overlay.asset)
                playback.stopPlayer()
                content.overlay.close()
            }

            HoverVideoSeekRegion {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.height * 0.22
                onSeek: (fraction) => playback.previewSeek(fraction)
                onScrubLeft: playback.scrubEnd()
            }

            // The dark band behind the row.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 80
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.5) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
                }
            }
            HoverVideoControls {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                // Clear of the full-screen button in the corner, which would cover the time.
                anchors.rightMargin: 12 + 38 + 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 32
                playback: content.playback
                overlay: content.overlay
            }
            HoverAnimatedControls {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12 + 38 + 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 32
                playback: content.playback
            }

            HoverVideoTimeline {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                progress: playback.progress
                duration: playback.duration
                onSeek: (fraction) => playback.previewSeek(fraction)
                onScrub: (fraction) => playback.previewSeek(fraction)
                onScrubEnded: playback.scrubEnd()
            }

            // Back to the whole picture.
            Rectangle {
                objectName: "hoverVideoZoomReset"
                visible: playback.zoomed
                x: 12
                y: 12
                width: 18 + 14
                height: width
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.62)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.24)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "fit_screen"
                    size: 18
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: playback.resetZoom()
                }
            }

            Rectangle {
                id: fullscreenButton
                objectName: "hoverVideoFullscreenButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                width: 22 + 16
                height: width
                radius: width / 2
                opacity: inBox.showControls ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(200) } }
                color: Qt.rgba(0, 0, 0, 0.6)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.24)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "fullscreen"
                    size: 22
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: inBox.showControls
                    cursorShape: Qt.PointingHandCursor
                    onClicked: content.present()
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: "white"
        }
    }
}
