import QtQuick
import QtQuick.Shapes

// The soft shadow or glow of a circle of `diameter` whose box sits at (0, 0) in the parent:
// a disc grown by `spread`, moved by the offset and faded over `blur` like a Gaussian.
WindowShape {
    id: root

    property real diameter: 64
    property color color: "black"
    property real offsetX: 0
    property real offsetY: 0
    property real blur: 0
    property real spread: 0

    readonly property real sigma: blur > 0 ? blur * 0.57735 + 0.5 : 0
    readonly property real core: Math.max(0, diameter / 2 + spread)
    readonly property real outer: core + 2 * sigma

    x: diameter / 2 + offsetX - outer
    y: diameter / 2 + offsetY - outer
    width: outer * 2
    height: outer * 2

    function stopAt(distance) {
        return outer > 0 ? Math.max(0, Math.min(1, distance / outer)) : 0
    }
    function faded(alpha) {
        return Qt.rgba(color.r, color.g, color.b, color.a * alpha)
    }

    // qmllint disable unqualified
    sourceComponent: Shape {
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: root.outer; centerY: root.outer; centerRadius: root.outer
                focalX: root.outer; focalY: root.outer; focalRadius: 0
                GradientStop { position: root.stopAt(root.core - 2 * root.sigma); color: root.faded(1.0) }
                GradientStop { position: root.stopAt(root.core - root.sigma); color: root.faded(0.84) }
                GradientStop { position: root.stopAt(root.core); color: root.faded(0.5) }
                GradientStop { position: root.stopAt(root.core + root.sigma); color: root.faded(0.16) }
                GradientStop { position: 1.0; color: root.faded(0.0) }
            }
            PathAngleArc {
                centerX: root.outer; centerY: root.outer
                radiusX: root.outer; radiusY: root.outer
                startAngle: 0; sweepAngle: 360
            }
        }
    }
    // qmllint enable unqualified
}
