import QtQuick
import QtQuick.Shapes
import Quonta.Theme
import Quonta.Widgets

// The rounded frosted frame of dialogs, cards, toasts and floating panels: blurred backdrop,
// translucent surface, thin border, a drop shadow and two ambient glows in its corners. Without
// a size of its own it takes the size of its content.
Item {
    id: root

    default property alias content: contentHolder.data
    property real borderRadius: 12
    property real blurSigma: 6
    property var surfaceColor: undefined
    property var borderColor: undefined
    property bool showAmbientGlow: true
    property var glowColor: undefined
    property Item blurSource: null

    readonly property bool flat: GlassLighting.flat
    readonly property real s: GlassLighting.strength
    readonly property var scheme: Theme.colorScheme
    readonly property Item backdrop: blurSource ? blurSource : GlassBackdrop.sourceFor(root)
    // A frame above the window's content (a dialog, a toast) has the grid's text behind it: a
    // denser tint and a wider blur keep its own text legible there. The light theme's muted texts
    // are the nearest to their surface, so its tint is the densest: dark grid text showing
    // through would take them below 4.5:1.
    // A frame on the backdrop has no text behind it and stays as clear as before.
    readonly property bool overContent: backdrop !== null && backdrop === GlassBackdrop.content
    readonly property real contentTint: Theme.isDark ? 0.92 : 0.96
    readonly property color resolvedSurface: surfaceColor !== undefined
        ? surfaceColor
        : (flat ? Qt.rgba(scheme.surface.r, scheme.surface.g, scheme.surface.b, 1)
                : Qt.rgba(scheme.surface.r, scheme.surface.g, scheme.surface.b, overContent ? contentTint : 0.78))
    readonly property color resolvedBorder: {
        if (borderColor !== undefined)
            return borderColor
        const base = scheme.outlineVariant.a > 0 ? scheme.outlineVariant : scheme.onBackground
        return Qt.rgba(base.r, base.g, base.b, 0.3)
    }
    readonly property real glowDiameter: 190 * GlassLighting.spread
    readonly property color firstGlow: {
        const c = glowColor !== undefined ? glowColor : GlassLighting.primaryGlow
        const alpha = s * (glowColor !== undefined ? glowColor.a : 0.24)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }
    readonly property color secondGlow: {
        const c = GlassLighting.secondaryGlow
        return Qt.rgba(c.r, c.g, c.b, 0.16 * s)
    }
    readonly property real fadeStop: Math.max(0.001, Math.min(1, GlassLighting.softness))

    implicitWidth: contentHolder.childrenRect.width
    implicitHeight: contentHolder.childrenRect.height

    function transparent(c) { return Qt.rgba(c.r, c.g, c.b, 0) }

    BoxShadow {
        color: Colors.shade(0.3)
        blur: 20
        offsetY: 10
        radius: root.borderRadius
    }
    BackdropBlur {
        anchors.fill: parent
        source: root.backdrop
        sigma: root.flat ? 0 : (root.overContent ? Math.max(root.blurSigma, 14) : root.blurSigma)
        radius: root.borderRadius
    }
    Rectangle {
        anchors.fill: parent
        radius: root.borderRadius
        color: root.resolvedSurface
        border.width: 1
        border.color: root.resolvedBorder
        antialiasing: true
    }
    // The glows near the top-right and bottom-left corners, cut by the rounded frame.
    GradientFill {
        anchors.fill: parent
        visible: root.showAmbientGlow && root.s > 0
        radius: root.borderRadius
        gradient: RadialGradient {
            centerX: root.width + 68 - root.glowDiameter / 2
            centerY: -86 + root.glowDiameter / 2
            centerRadius: root.glowDiameter / 2
            focalX: centerX; focalY: centerY; focalRadius: 0
            GradientStop { position: 0; color: root.firstGlow }
            GradientStop { position: root.fadeStop; color: root.transparent(root.firstGlow) }
        }
    }
    GradientFill {
        anchors.fill: parent
        visible: root.showAmbientGlow && root.s > 0
        radius: root.borderRadius
        gradient: RadialGradient {
            centerX: -76 + root.glowDiameter / 2
            centerY: root.height + 100 - root.glowDiameter / 2
            centerRadius: root.glowDiameter / 2
            focalX: centerX; focalY: centerY; focalRadius: 0
            GradientStop { position: 0; color: root.secondGlow }
            GradientStop { position: root.fadeStop; color: root.transparent(root.secondGlow) }
        }
    }
    Item {
        id: contentHolder
        anchors.fill: parent
    }
}
