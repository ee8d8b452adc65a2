import QtQuick
import Quonta.AssetGrid
import Quonta.AssetHover
import Quonta.Theme
import Quonta.Widgets

// The open image overlay over the whole window: the dimmer, the catcher that takes every pointer
// movement outside the box, and the box beside the pointer with the best picture of the asset,
// zoomed by the wheel and panned by dragging. A double click opens the asset.
Item {
    id: content
    objectName: "hoverImageOverlay"

    property HoverImageOverlayState overlay: null
    property GridCellActions actions: null

    // Sizes down to the picture are bindings, not anchors: anchors settle only as each item
    // completes, parents after their children, so the picture would start its decode at no size
    // (the whole original) and decode again once the box had its size.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000

    // Reads the anchor, so the box moves when the overlay is shown at another point.
    readonly property rect box: overlay ? overlay.boxRect(Qt.size(width, height), overlay.anchor) : Qt.rect(0, 0, 0, 0)

    property real entrance

    // Presentation mode over the shown picture; the overlay closes under it.
    function present() {
        if (content.overlay && content.overlay.openPresentation(content.parent))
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
    NumberAnimation on entrance { from: 0; to: 1; duration: QuontaMotion.durationOf(200); easing.type: Easing.OutQuad }

    Rectangle {
        objectName: "hoverImageOverlayDimmer"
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
        // The catcher comes up under a pointer standing on the trigger, whose exit follows in
        // the same delivery: the pointer's place is told after it, so a hand at rest on the
        // trigger keeps the box.
        onEntered: afterDelivery.restart()
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: boxItem
        objectName: "hoverImageOverlayBox"
        x: content.box.x
        y: content.box.y
        width: content.box.width
        height: content.box.height
        opacity: content.entrance
        scale: {
            const t = content.entrance - 1
            const s = 1.70158
            return 0.9 + 0.1 * (1 + (s + 1) * t * t * t + s * t * t)
        }

        // The shadow under the box.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 10
            anchors.bottomMargin: -10
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "black"
        }

        Item {
            id: viewport
            x: 2
            y: 2
            width: boxItem.width - 4
            height: boxItem.height - 4
            clip: true

            Item {
                id: zoomed
                width: viewport.width
                height: viewport.height
                transform: [
                    Scale { xScale: content.overlay ? content.overlay.zoomScale : 1; yScale: xScale },
                    Translate { x: content.overlay ? content.overlay.zoomX : 0; y: content.overlay ? content.overlay.zoomY : 0 }
                ]

                AssetThumbnail {
                    id: fallback
                    width: zoomed.width
                    height: zoomed.height
                    visible: !placeholder.visible && picture.status !== Image.Ready
                    previewSize: "small"
                    fillMode: content.overlay && !content.overlay.hasPrimary ? Image.PreserveAspectCrop : Image.PreserveAspectFit
                    Component.onCompleted: if (content.overlay) content.overlay.bindThumbnail(fallback.sources)
                }
                Image {
                    id: placeholder
                    width: zoomed.width
                    height: zoomed.height
                    visible: status === Image.Ready && picture.status !== Image.Ready
                    source: content.overlay ? content.overlay.placeholderSource : ""
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                    sourceSize.width: width
                    sourceSize.height: height
                }
                Image {
                    id: picture
                    objectName: "hoverImageOverlayPicture"
                    width: zoomed.width
                    height: zoomed.height
                    source: content.overlay ? content.overlay.primarySource : ""
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                    // Decoded at the box's size on this screen: a large original is not held
                    // whole. The zoom only enlarges it, so it needs no mipmaps to be made on upload.
                    sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                    sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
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

        MouseArea {
            id: inBox
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            property point last
            // The full-screen button shows while the pointer is in the box's lowest fifth.
            property bool showFullscreenButton: false
            onEntered: if (content.overlay) content.overlay.overlayEntered()
            onExited: {
                showFullscreenButton = false
                if (content.overlay)
                    content.overlay.overlayExited()
            }
            onPressed: (mouse) => last = Qt.point(mouse.x, mouse.y)
            onPositionChanged: (mouse) => {
                if (!content.overlay)
                    return
                content.overlay.overlayEntered()
                showFullscreenButton = mouse.y > 0.8 * height
                if (pressed) {
                    content.overlay.pan(Qt.point(mouse.x - last.x, mouse.y - last.y), Qt.size(width, height))
                    last = Qt.point(mouse.x, mouse.y)
                }
            }
            // One notch (120) is a scroll of 100 down or up; up zooms in.
            onWheel: (wheel) => {
                if (content.overlay)
                    content.overlay.wheel(Qt.point(wheel.x, wheel.y), -wheel.angleDelta.y / 1.2, Qt.size(width, height))
            }
            onDoubleClicked: {
                if (!content.overlay)
                    return
                if (content.actions)
                    content.actions.open(content.overlay.asset)
                content.overlay.close()
            }

            Rectangle {
                id: fullscreenButton
                objectName: "hoverImageFullscreenButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                width: 22 + 16
                height: width
                radius: width / 2
                visible: content.overlay !== null && content.overlay.hasPrimary
                opacity: inBox.showFullscreenButton ? 1 : 0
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
                    cursorShape: Qt.PointingHandCursor
                    onClicked: content.present()
                }
            }
        }
    }
}
