import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// A locked connection from a node's output port to the next node's input port, as a curve.
// Unbound: the shape is a WindowShape.
WindowShape {
    id: line

    property real fromX: 0
    property real fromY: 0
    property real toX: 0
    property real toY: 0
    readonly property color ink: Theme.colorScheme.outline.a > 0 ? Theme.colorScheme.outline : Theme.colorScheme.onBackground
    readonly property real bend: Math.max(40, Math.abs(toX - fromX) / 2)

    // qmllint disable unqualified
    sourceComponent: Shape {
        ShapePath {
            strokeColor: line.ink
            strokeWidth: 2
            fillColor: "transparent"
            startX: line.fromX
            startY: line.fromY
            PathCubic {
                x: line.toX; y: line.toY
                control1X: line.fromX + line.bend; control1Y: line.fromY
                control2X: line.toX - line.bend; control2Y: line.toY
            }
        }
    }
    // qmllint enable unqualified
}
