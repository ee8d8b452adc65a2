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
    // The canvas draws the shadow at full strength and its opacity carries the colour's alpha,
    // so a fade (an alpha that changes every frame) never blurs again.
    readonly property color opaqueColor: Qt.rgba(color.r, color.g, color.b, 1)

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
        visible: root.blur > 0 && root.width > 0 && root.height > 0 && root.color.a > 0
        opacity: root.color.a
        // Room for the blur to fade out on every side.
        readonly property real margin: Math.ceil(root.blur) + 2
        // The canvas blurs in software at a cost that grows with the blur, so a wide blur is
        // drawn small and scaled up: a soft shadow loses nothing to it.
        readonly property real detail: Math.max(1, root.blur / 6)
        x: -margin
        y: -margin
        width: (root.width + 2 * margin) / detail
        height: (root.height + 2 * margin) / detail
        scale: detail
        transformOrigin: Item.TopLeft
        smooth: true
        renderStrategy: Canvas.Immediate

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!visible)
                return
            const d = detail
            // The box lies one canvas width to the left; its shadow is moved back into view.
            const shift = width
            const r = Math.max(0, Math.min(root.radius + root.spread, root.width / 2, root.height / 2)) / d
            ctx.shadowColor = root.opaqueColor
            ctx.shadowBlur = root.blur / d
            ctx.shadowOffsetX = shift
            ctx.shadowOffsetY = 0
            ctx.fillStyle = root.opaqueColor
            ctx.beginPath()
            ctx.roundedRect(margin / d - shift, margin / d, root.width / d, root.height / d, r, r)
            ctx.fill()
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onVisibleChanged: requestPaint()
        Connections {
            target: root
            function onOpaqueColorChanged() { canvas.requestPaint() }
            function onBlurChanged() { canvas.requestPaint() }
            function onRadiusChanged() { canvas.requestPaint() }
            function onSpreadChanged() { canvas.requestPaint() }
        }
    }
}
