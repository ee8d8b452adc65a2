import QtQuick
import QtQuick.Controls.Basic

// The window's spinner: a three-quarter arc that turns while it runs and shows. It is turned on
// the window's thread: the style's own spinner advances itself on the render thread, and one
// dropped with the view it stood in went on drawing the whole window, identical frames without
// end, while nothing else moved.
BusyIndicator {
    id: busy

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: 48
        implicitHeight: 48
        Canvas {
            id: arc
            readonly property real side: Math.min(parent.width, parent.height)
            anchors.centerIn: parent
            width: side
            height: side
            visible: busy.running
            property color tint: busy.palette.dark
            onTintChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const stroke = Math.max(1.5, width / 12)
                ctx.lineWidth = stroke
                ctx.lineCap = "round"
                ctx.strokeStyle = tint
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, (width - stroke) / 2, 0, Math.PI * 1.5)
                ctx.stroke()
            }
            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: arc.visible
            }
        }
    }
}
