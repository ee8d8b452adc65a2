import QtQuick
import QtQuick.Shapes
import Quonta.Theme
import Quonta.Widgets

// The coloured light inside a glass panel: a radial and a diagonal wash and two large glows
// that reach in from the corners.
Item {
    id: root

    property int surface: 0 // QuontaGlassContainer.Sidebar, Canvas or Details

    readonly property bool dark: Theme.colorScheme.isDark
    readonly property real s: GlassLighting.strength
    readonly property real softness: GlassLighting.softness
    readonly property color primary: GlassLighting.primaryGlow
    readonly property color secondary: GlassLighting.secondaryGlow

    // Per surface: sidebar, canvas, details.
    readonly property var baseDiameters: [520, 920, 680]
    readonly property var primaryWeightsDark: [0.13, 0.14, 0.13]
    readonly property var primaryWeightsLight: [0.06, 0.052, 0.056]
    readonly property var secondaryWeightsDark: [0.09, 0.1, 0.09]
    readonly property var boosts: [1.0, 1.28, 1.0]
    readonly property var firstPlacements: [[-0.45, -0.4], [-0.34, -0.3], [-0.45, -0.4]]   // top, right
    readonly property var secondPlacements: [[-0.48, -0.42], [-0.36, -0.3], [-0.48, -0.42]] // bottom, left

    readonly property real d: dark ? primaryWeightsDark[surface] : primaryWeightsLight[surface]
    readonly property real e: dark ? secondaryWeightsDark[surface] : 0.044
    readonly property real f: boosts[surface]
    readonly property real diameter: baseDiameters[surface] * GlassLighting.spread
    readonly property bool canvas: surface === 1

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, Math.max(0, Math.min(1, a))) }

    GradientFill {
        anchors.fill: parent
        gradient: RadialGradient {
            readonly property real radius: 1.16 * Math.min(root.width, root.height)
            centerX: root.width / 2 * (1 + 0.12); centerY: root.height / 2 * (1 - 0.08)
            centerRadius: radius
            focalX: centerX; focalY: centerY; focalRadius: 0
            GradientStop { position: 0; color: root.withAlpha(root.primary, 0.18 * root.d * root.f * root.s) }
            GradientStop { position: 1; color: root.withAlpha(root.primary, 0) }
        }
    }
    GradientFill {
        anchors.fill: parent
        gradient: LinearGradient {
            x1: root.canvas ? root.width : 0; y1: 0
            x2: root.canvas ? 0 : root.width; y2: root.height
            GradientStop { position: 0; color: root.withAlpha(root.primary, 0.42 * root.d * root.f * root.s) }
            GradientStop { position: 0.48; color: root.withAlpha(root.primary, 0) }
            GradientStop { position: 1; color: root.withAlpha(root.secondary, 0.34 * root.e * root.f * root.s) }
        }
    }
    // The first glow, its box placed by its top and right edges.
    GradientFill {
        anchors.fill: parent
        gradient: RadialGradient {
            readonly property real size: root.diameter
            centerX: root.width - root.firstPlacements[root.surface][1] * root.diameter - size / 2
            centerY: root.firstPlacements[root.surface][0] * root.diameter + size / 2
            centerRadius: size / 2
            focalX: centerX; focalY: centerY; focalRadius: 0
            GradientStop { position: 0; color: root.withAlpha(root.primary, root.d * root.s) }
            GradientStop { position: Math.max(0.001, Math.min(1, 0.72 * root.softness)); color: root.withAlpha(root.primary, 0) }
        }
    }
    // The second glow, by its bottom and left edges; the placement scales with the full size.
    GradientFill {
        anchors.fill: parent
        gradient: RadialGradient {
            readonly property real size: 0.92 * root.diameter
            centerX: root.secondPlacements[root.surface][1] * root.diameter + size / 2
            centerY: root.height - root.secondPlacements[root.surface][0] * root.diameter - size / 2
            centerRadius: size / 2
            focalX: centerX; focalY: centerY; focalRadius: 0
            GradientStop { position: 0; color: root.withAlpha(root.secondary, root.e * root.s) }
            GradientStop { position: Math.max(0.001, Math.min(1, 0.72 * root.softness)); color: root.withAlpha(root.secondary, 0) }
        }
    }
}
