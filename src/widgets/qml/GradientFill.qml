import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// Fills its box (with rounded corners when `radius` is set) with `gradient`, a LinearGradient
// or RadialGradient of QtQuick.Shapes. A gradient that reaches past the edges is cut by them,
// which is how glows stay inside their frame.
WindowShape {
    id: root

    property real radius: 0
    property ShapeGradient gradient: null

    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))
    readonly property string outline: r <= 0
        ? "M 0 0 H " + width + " V " + height + " H 0 Z"
        : "M " + r + " 0 H " + (width - r)
          + " A " + r + " " + r + " 0 0 1 " + width + " " + r
          + " V " + (height - r)
          + " A " + r + " " + r + " 0 0 1 " + (width - r) + " " + height
          + " H " + r
          + " A " + r + " " + r + " 0 0 1 0 " + (height - r)
          + " V " + r
          + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"

    // qmllint disable unqualified
    sourceComponent: Shape {
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: root.gradient
            PathSvg { path: root.outline }
        }
    }
    // qmllint enable unqualified
}
