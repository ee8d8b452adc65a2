import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// A box whose edges glow in a colour: clear inside 70 % of the radius, the colour at 15 % at
// 1.2 times the half diagonal. Drawn by the scene graph, never by a canvas.
Shape {
    id: box
    property color tint: "transparent"
    ShapePath {
        strokeWidth: -1
        fillGradient: RadialGradient {
            centerX: box.width / 2
            centerY: box.height / 2
            focalX: centerX
            focalY: centerY
            centerRadius: 1.2 * Math.max(box.width, box.height) / 2
            focalRadius: 0
            GradientStop { position: 0.7; color: "transparent" }
            GradientStop { position: 1.0; color: Colors.withAlpha(box.tint, 0.15) }
        }
        startX: 0; startY: 0
        PathLine { x: box.width; y: 0 }
        PathLine { x: box.width; y: box.height }
        PathLine { x: 0; y: box.height }
        PathLine { x: 0; y: 0 }
    }
}
