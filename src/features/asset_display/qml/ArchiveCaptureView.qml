pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetDisplay
import Quonta.Theme
import Quonta.Widgets

// A screenshot capture fitted to the width times the zoom: the wheel scrolls it, Control with
// the wheel zooms about the pointer, a drag pans it once zoomed in, and the pill zooms in steps.
Item {
    id: root
    objectName: "archiveCaptureView"

    property UrlAssetPreviewState link: null
    signal failedToLoad()

    clip: true
    onWidthChanged: if (link) link.setViewport(width, height)
    onHeightChanged: if (link) link.setViewport(width, height)
    Component.onCompleted: if (link) link.setViewport(width, height)

    Image {
        id: picture
        objectName: "archiveCapture"
        x: root.link ? root.link.imageLeft : 0
        y: root.link ? root.link.imageTop : 0
        width: root.link ? root.link.imageWidth : 1
        height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : 240
        fillMode: Image.PreserveAspectFit
        verticalAlignment: Image.AlignTop
        asynchronous: true
        cache: false
        source: root.link ? root.link.captureSource : ""
        sourceSize.width: Math.min(4096, Math.ceil(width * Screen.devicePixelRatio))
        onStatusChanged: if (status === Image.Error) root.failedToLoad()
        onPaintedHeightChanged: measureLater.restart()
        onWidthChanged: measureLater.restart()
    }
    // After the layout that gave the picture its size.
    Timer {
        id: measureLater
        interval: 0
        onTriggered: root.measure()
    }
    function measure() {
        if (link && picture.status === Image.Ready)
            link.measured(picture.width, picture.height)
    }
    Rectangle {
        visible: picture.status === Image.Loading
        width: parent.width
        height: 2
        color: Theme.colorScheme.primary
        opacity: 0.6
    }

    WheelHandler {
        acceptedModifiers: Qt.NoModifier
        onWheel: (event) => {
            const d = event.pixelDelta.x !== 0 || event.pixelDelta.y !== 0 ? event.pixelDelta : event.angleDelta
            root.link.wheel(d.x, d.y, false, 0, 0)
            event.accepted = true
        }
    }
    WheelHandler {
        acceptedModifiers: Qt.ControlModifier
        onWheel: (event) => {
            root.link.wheel(event.angleDelta.x, event.angleDelta.y, true, point.position.x, point.position.y)
            event.accepted = true
        }
    }
    DragHandler {
        target: null
        enabled: root.link !== null && root.link.takesDrags
        property point last
        onActiveChanged: last = centroid.position
        onCentroidChanged: {
            if (!active)
                return
            root.link.drag(centroid.position.x - last.x, centroid.position.y - last.y)
            last = centroid.position
        }
    }

    Rectangle {
        objectName: "archiveZoomPill"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 14
        width: pill.width
        height: 34
        radius: 17
        color: Colors.shade(0.82)
        border.color: Colors.light(0.1)
        Row {
            id: pill
            anchors.verticalCenter: parent.verticalCenter
            component PillButton: Item {
                id: pb
                property string icon
                property string text
                signal pressed()
                width: label.visible ? Math.max(44, label.implicitWidth + 16) + 8 : 34
                height: 34
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: pb.icon !== ""
                    name: pb.icon
                    size: 16
                    color: Colors.light(0.7)
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    visible: pb.text !== ""
                    text: pb.text
                    color: Colors.light(0.7)
                    font.family: Typography.family
                    font.pixelSize: 11
                    font.weight: Font.ExtraBold
                }
                TapHandler { onTapped: pb.pressed() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
            PillButton {
                objectName: "archiveZoomOut"
                icon: "remove"
                onPressed: root.link.zoomOut()
            }
            PillButton {
                objectName: "archiveZoomReset"
                text: root.link ? root.link.zoomPercent + "%" : ""
                onPressed: root.link.resetZoom()
            }
            PillButton {
                objectName: "archiveZoomIn"
                icon: "add"
                onPressed: root.link.zoomIn()
            }
        }
    }
}
