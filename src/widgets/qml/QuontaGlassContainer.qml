import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A large glass panel of the main window: what lies behind it blurred, tinted by its surface
// colour, lit by the ambient atmosphere and given depth by sheen, shade and edges.
Item {
    id: root

    enum Surface { Sidebar, Canvas, Details }

    default property alias content: contentHolder.data
    property real padding: 0
    property real borderRadius: 0
    property bool showDepthOverlay: true
    property int surface: QuontaGlassContainer.Sidebar
    // A border of its own: {color, left, top, right, bottom} in pixels; the glass border on
    // every side when none is given.
    property var border: null
    property Item blurSource: null

    readonly property bool flat: GlassLighting.flat
    readonly property bool dark: Theme.colorScheme.isDark
    readonly property color surfaceColor: flat ? (dark ? Colors.flatGlassDark : Colors.flatGlassLight)
                                              : [Theme.tokens.glassSurface, Theme.tokens.canvasSurface,
                                                 Theme.tokens.detailsSurface][surface]
    readonly property real blurSigma: flat ? 0 : Theme.tokens.blurSigma
    readonly property var borderSides: border ? border
                                              : {"color": Theme.tokens.glassBorderColor, "left": 1, "top": 1, "right": 1, "bottom": 1}

    clip: true

    // The glass itself (blur, tint, edges, light, depth) is a dozen full-panel layers, several
    // of them gradients and a multi-texture blur, that change only when the panel's size or the
    // theme does. Drawn into one texture, a frame of the content scrolling above them costs one
    // textured pass instead of all of them again, which a software renderer cannot afford.
    // Over the blurred backdrop (which is opaque) the glass is opaque in every pixel of a square
    // panel, and its texture is drawn unblended: the backdrop under it is then never shaded.
    Item {
        id: decor
        anchors.fill: parent
        layer.enabled: true
        layer.effect: blur.active && root.borderRadius <= 0 ? opaqueEffect : null
        Component {
            id: opaqueEffect
            OpaqueLayerEffect {}
        }
        BackdropBlur {
            id: blur
            anchors.fill: parent
            source: root.blurSource ? root.blurSource : GlassBackdrop.sourceFor(root)
            sigma: root.blurSigma
            radius: root.borderRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: root.borderRadius
            color: root.surfaceColor
        }
        Item {
            id: borders
            anchors.fill: parent
            readonly property color color: root.borderSides.color !== undefined ? root.borderSides.color : "transparent"
            Rectangle { visible: (root.borderSides.top || 0) > 0; width: parent.width; height: root.borderSides.top || 0; color: borders.color }
            Rectangle { visible: (root.borderSides.left || 0) > 0; width: root.borderSides.left || 0; height: parent.height; color: borders.color }
            Rectangle {
                visible: (root.borderSides.right || 0) > 0
                x: parent.width - width; width: root.borderSides.right || 0; height: parent.height; color: borders.color
            }
            Rectangle {
                visible: (root.borderSides.bottom || 0) > 0
                y: parent.height - height; width: parent.width; height: root.borderSides.bottom || 0; color: borders.color
            }
        }
        PanelAtmosphere {
            anchors.fill: parent
            visible: GlassLighting.strength > 0
            surface: root.surface
        }
        PanelDepthOverlay {
            anchors.fill: parent
            visible: root.showDepthOverlay && !root.flat
            surface: root.surface
        }
    }
    Item {
        id: contentHolder
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
