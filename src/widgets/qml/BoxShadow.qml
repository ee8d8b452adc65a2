import QtQuick
import Quonta.Theme

// A soft box shadow behind a rounded box of the parent's size: grown by `spread`, moved by the
// offset and blurred over `blur` (as a CSS box-shadow's blur radius). The blur is a real one,
// drawn once per size by the 2D canvas's own shadow (which every scene graph, the software one
// included, can show); the box itself is drawn outside the canvas so only its shadow remains.
Item {
    id: root

    property color color: Colors.shade(0.3)
    property real blur: 0
    property real spread: 0
    property real offsetX: 0
    property real offsetY: 0
    property real radius: 0

    anchors.fill: parent
    anchors.leftMargin: -spread + offsetX
    anchors.rightMargin: -spread - offsetX
    anchors.topMargin: -spread + offsetY
    anchors.bottomMargin: -spread - offsetY

    Rectangle {
        // Without blur the shadow is the plain box.
        visible: root.blur <= 0
        anchors.fill: parent
        radius: Math.max(0, root.radius + root.spread)
        color: root.color
        antialiasing: true
    }

    Canvas {
        id: canvas
        objectName: "boxShadowCanvas"
        visible: root.blur > 0 && root.width > 0 && root.height > 0
        // Room for the blur to fade out on every side.
        readonly property real margin: Math.ceil(root.blur) + 2
        x: -margin
        y: -margin
        width: root.width + 2 * margin
        height: root.height + 2 * margin
        renderStrategy: Canvas.Immediate

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!visible)
                return
            // The box lies one canvas width to the left; its shadow is moved back into view.
            const shift = width
            const r = Math.max(0, Math.min(root.radius + root.spread, root.width / 2, root.height / 2))
            ctx.shadowColor = root.color
            ctx.shadowBlur = root.blur
            ctx.shadowOffsetX = shift
            ctx.shadowOffsetY = 0
            ctx.fillStyle = Qt.rgba(root.color.r, root.color.g, root.color.b, 1)
            ctx.beginPath()
            ctx.roundedRect(margin - shift, margin, root.width, root.height, r, r)
            ctx.fill()
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onVisibleChanged: requestPaint()
        Connections {
            target: root
            function onColorChanged() { canvas.requestPaint() }
            function onBlurChanged() { canvas.requestPaint() }
            function onRadiusChanged() { canvas.requestPaint() }
            function onSpreadChanged() { canvas.requestPaint() }
        }
    }
}
