import QtQuick
import Quonta.Theme

// A turning arc: the page's loading sign.
Item {
    id: ring
    property real size: 20
    property real stroke: 2
    property color color: Colors.withAlpha(Theme.colorScheme.primary, 0.3)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = ring.stroke
            ctx.strokeStyle = ring.color
            ctx.lineCap = "round"
            const r = (Math.min(width, height) - ring.stroke) / 2
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: ring
            function onColorChanged() { arc.requestPaint() }
        }
        // Turned on this thread, not the render thread's: an animator there kept turning once
        // its sign was hidden, and the whole window drew without end.
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: ring.visible && !QuontaMotion.animationsDisabled
        }
    }
}
