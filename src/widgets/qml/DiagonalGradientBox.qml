import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// A box with rounded corners filled top-left to bottom-right with a two-colour gradient.
WindowShape {
    id: box
    property color start
    property color end
    property real radius: 0
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))

    // qmllint disable unqualified
    sourceComponent: Shape {
        antialiasing: true
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: box.width; y2: box.height
                GradientStop { position: 0; color: box.start }
                GradientStop { position: 1; color: box.end }
            }
            startX: box.r; startY: 0
            PathLine { x: box.width - box.r; y: 0 }
            PathArc { x: box.width; y: box.r; radiusX: box.r; radiusY: box.r }
            PathLine { x: box.width; y: box.height - box.r }
            PathArc { x: box.width - box.r; y: box.height; radiusX: box.r; radiusY: box.r }
            PathLine { x: box.r; y: box.height }
            PathArc { x: 0; y: box.height - box.r; radiusX: box.r; radiusY: box.r }
            PathLine { x: 0; y: box.r }
            PathArc { x: box.r; y: 0; radiusX: box.r; radiusY: box.r }
        }
    }
    // qmllint enable unqualified
}
