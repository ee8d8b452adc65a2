import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// A trigger's hexagon (corners at 10 % and 90 % of the width along the top and bottom, at half
// the height on the sides) or the conditions' diamond, filled with the highest container colour
// and outlined in the node's accent, 3 px when selected. Unbound: the shape is a WindowShape.
WindowShape {
    id: outline

    property string shape: "hexagon"
    property color accent: "white"
    property bool selected: false
    readonly property color fill: Theme.colorScheme.surfaceContainerHighest.a > 0 ? Theme.colorScheme.surfaceContainerHighest
                                                                                   : Theme.colorScheme.surface
    readonly property real w: width
    readonly property real h: height

    // qmllint disable unqualified
    sourceComponent: Shape {
        ShapePath {
            strokeColor: outline.accent
            strokeWidth: outline.selected ? 3 : 1.5
            fillColor: outline.fill
            joinStyle: ShapePath.RoundJoin
            startX: outline.shape === "hexagon" ? outline.w * 0.1 : outline.w / 2
            startY: 0
            PathLine { x: outline.shape === "hexagon" ? outline.w * 0.9 : outline.w; y: outline.shape === "hexagon" ? 0 : outline.h / 2 }
            PathLine { x: outline.shape === "hexagon" ? outline.w : outline.w / 2; y: outline.shape === "hexagon" ? outline.h / 2 : outline.h }
            PathLine { x: outline.shape === "hexagon" ? outline.w * 0.9 : 0; y: outline.shape === "hexagon" ? outline.h : outline.h / 2 }
            PathLine { x: outline.shape === "hexagon" ? outline.w * 0.1 : outline.w / 2; y: outline.shape === "hexagon" ? outline.h : 0 }
            PathLine { x: outline.shape === "hexagon" ? 0 : outline.w / 2; y: outline.shape === "hexagon" ? outline.h / 2 : 0 }
            PathLine { x: outline.shape === "hexagon" ? outline.w * 0.1 : outline.w / 2; y: 0 }
        }
    }
    // qmllint enable unqualified
}
