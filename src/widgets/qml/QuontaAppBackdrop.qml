import QtQuick
import QtQuick.Shapes
import Quonta.Theme
import Quonta.Widgets

// The window-wide background behind everything: the theme's background gradient with two soft
// washes of ambient light from opposite corners.
Item {
    id: root

    default property alias content: contentLayer.data
    readonly property alias background: backgroundLayer

    readonly property real strength: GlassLighting.strength
    readonly property real spread: GlassLighting.spread
    readonly property real softness: GlassLighting.softness
    readonly property color primaryWash: Qt.rgba(GlassLighting.primaryGlow.r, GlassLighting.primaryGlow.g,
                                                 GlassLighting.primaryGlow.b, strength * Theme.tokens.accentGlow.a)
    readonly property color secondaryWash: Qt.rgba(GlassLighting.secondaryGlow.r, GlassLighting.secondaryGlow.g,
                                                   GlassLighting.secondaryGlow.b, strength * Theme.tokens.companionGlow.a)

    // The layer is drawn unblended where the scene graph runs shaders and the gradient under
    // the washes covers every pixel.
    readonly property bool opaqueLayer: GraphicsInfo.api !== GraphicsInfo.Software
                                        && Theme.tokens.backgroundGradient.start.a >= 1
                                        && Theme.tokens.backgroundGradient.end.a >= 1
    Component {
        id: opaqueEffect
        OpaqueLayerEffect {}
    }

    function transparent(c) {
        return Qt.rgba(c.r, c.g, c.b, 0)
    }
    // A point given in alignment units (-1 to 1 across the box).
    function ax(a) { return width / 2 * (1 + a) }
    function ay(a) { return height / 2 * (1 + a) }

    Item {
        id: backgroundLayer
        anchors.fill: parent
        // Three window-wide gradients that change only with the window's size and the theme:
        // one texture, so a frame over them does not draw all three again. The first one is
        // opaque, and so is the texture: drawn unblended, it costs nothing under the panels.
        layer.enabled: true
        layer.effect: root.opaqueLayer ? opaqueEffect : null

        GradientFill {
            anchors.fill: parent
            gradient: LinearGradient {
                x1: 0; y1: 0
                x2: root.width; y2: root.height
                GradientStop { position: 0; color: Theme.tokens.backgroundGradient.start }
                GradientStop { position: 1; color: Theme.tokens.backgroundGradient.end }
            }
        }
        GradientFill {
            anchors.fill: parent
            visible: root.strength > 0
            gradient: LinearGradient {
                x1: root.ax(1); y1: root.ay(-1)
                x2: root.ax(1 - root.spread); y2: root.ay(root.spread - 1)
                GradientStop { position: 0; color: root.primaryWash }
                GradientStop { position: Math.max(0.001, root.softness); color: root.transparent(root.primaryWash) }
            }
        }
        GradientFill {
            anchors.fill: parent
            visible: root.strength > 0
            gradient: LinearGradient {
                x1: root.ax(-1); y1: root.ay(1)
                x2: root.ax(root.spread - 1); y2: root.ay(1 - root.spread)
                GradientStop { position: 0; color: root.secondaryWash }
                GradientStop { position: Math.max(0.001, root.softness); color: root.transparent(root.secondaryWash) }
            }
        }
    }

    Item {
        id: contentLayer
        anchors.fill: parent
    }

    Component.onCompleted: {
        if (!GlassBackdrop.background)
            GlassBackdrop.background = backgroundLayer
    }
    Component.onDestruction: {
        if (GlassBackdrop.background === backgroundLayer)
            GlassBackdrop.background = null
    }
}
