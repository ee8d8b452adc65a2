import QtQuick
import Quonta.Theme

// An indeterminate circular progress indicator: an arc that grows, shrinks and turns.
Canvas {
    id: spinner

    property real size: 30
    property real strokeWidth: 3
    property color color: Colors.white
    property real phase // 0..1 over one turn, driven by the animation below

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    antialiasing: true

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1400
        loops: Animation.Infinite
        running: spinner.visible
    }
    onPhaseChanged: requestPaint()
    onColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        // The arc grows for the first half of a turn and shrinks for the second.
        const wave = 0.5 - 0.5 * Math.cos(phase * 2 * Math.PI)
        const sweep = (30 + 240 * wave) * Math.PI / 180
        const start = phase * 2 * Math.PI * 1.5 - Math.PI / 2
        const r = (width - strokeWidth) / 2
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, r, start, start + sweep, false)
        ctx.lineWidth = strokeWidth
        ctx.lineCap = "round"
        ctx.strokeStyle = color
        ctx.stroke()
    }
}
