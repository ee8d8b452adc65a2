pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetGrid3D

// One card of the 3D gallery: the grid's own cell in a box of `hoverMargin` free space, turned,
// blurred, dimmed and faded as its scene entry says. Hovering it (while it is interactive)
// lifts it over 240 ms: it turns to face the viewer, sharpens and grows by 12 %.
Item {
    id: card

    property int index: -1
    property string assetId
    property real cardWidth: 0
    property real cardHeight: 0
    property real tiltX: 0
    property real tiltY: 0
    property real blurSigma: 0
    property real cardOpacity: 1
    property real contrast: 1
    property real hoverMargin: 18
    // The card's size before projection, and the scale that projects it to cardWidth × cardHeight.
    property real baseWidth: 0
    property real baseHeight: 0
    property real projection: 1
    property bool interactive: false
    // Where the gallery puts the grid's cell (made with `index`, `tileWidth` and `tileHeight` like
    // the flat layouts', in the cell's own context).
    readonly property Item cellHolder: face

    // The hover value, eased out.
    property real lift: hoverHandler.hovered && card.interactive ? 1 : 0
    Behavior on lift { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }

    function lerp(x: real, y: real, t: real): real { return x + (y - x) * t }

    // Outside the interactive zone the card takes no pointer input at all.
    enabled: interactive

    HoverHandler {
        id: hoverHandler
        cursorShape: Qt.PointingHandCursor
    }

    Item {
        id: body
        // Centred in the box and scaled about its centre to the projected size.
        x: card.hoverMargin + (card.cardWidth - width) / 2
        y: card.hoverMargin + (card.cardHeight - height) / 2
        width: card.baseWidth
        height: card.baseHeight
        opacity: card.cardOpacity
        transform: Matrix4x4 {
            matrix: Scatter3DRules.cardTransform(body.width, body.height, card.lerp(card.tiltX, 0, card.lift),
                                                 card.lerp(card.tiltY, 0, card.lift),
                                                 card.projection * card.lerp(1, 1.12, card.lift))
        }

        // A pre-blurred shadow scaled to the card: no live blur per frame.
        BorderImage {
            readonly property real reach: card.lerp(16, 34, card.lift) + card.lerp(1, 5, card.lift)
            x: -reach
            y: -reach
            width: body.width + 2 * reach
            height: body.height + 2 * reach
            source: "card_shadow.png"
            border { left: 36; top: 36; right: 36; bottom: 36 }
            opacity: card.lerp(0.24, 0.52, card.lift)
        }

        Item {
            id: face
            anchors.fill: parent
            // Sigma in the card's own (unprojected) pixels.
            readonly property real sigma: card.lerp(card.blurSigma, 0, card.lift) / Math.max(0.01, card.projection)
            // Only a card with a visible blur is drawn through a layer; a sharp one takes its
            // contrast from the grey wash below, which costs no render pass of its own.
            readonly property bool blurred: sigma * card.projection >= 0.5
            // The layer's texels per card pixel, a power of two at most 1: no finer than the
            // card on screen, coarser as the blur grows (a kernel step stays about a texel, so
            // the cost does not grow with sigma). Powers of two, so the layer is not made again
            // on every frame of a scroll but only when a card crosses a step.
            readonly property real screenScale: Math.min(1, card.projection * card.lerp(1, 1.12, card.lift) * Screen.devicePixelRatio)
            readonly property real screenSigma: sigma * screenScale
            readonly property real textureScale: Math.pow(2, -Math.max(0, Math.ceil(Math.log(1 / Math.max(0.01, screenScale)) / Math.LN2 - 0.001)))
                                                 / (screenSigma < 1.5 ? 1 : screenSigma < 3 ? 2 : screenSigma < 6 ? 4 : 8)
            // The software renderer has no shaders: the card is then drawn sharp.
            layer.enabled: blurred && GraphicsInfo.api !== GraphicsInfo.Software
            layer.smooth: true
            layer.textureSize: Qt.size(Math.max(1, Math.ceil(width * textureScale)), Math.max(1, Math.ceil(height * textureScale))) // qmllint disable type
            layer.effect: ShaderEffect {
                property real contrast: card.contrast
                property size blurStep: Qt.size(face.sigma / Math.max(1, face.width), face.sigma / Math.max(1, face.height))
                property size itemSize: Qt.size(face.width, face.height)
                property real radius: 12
                fragmentShader: "qrc:/Quonta/AssetGrid3D/shaders/scatter3d_card.frag.qsb"
            }
        }

        // The contrast of a card drawn without a layer: lowering it about middle grey is the
        // same as laying grey over the card at 1 − contrast (the slight raise of the nearest
        // cards is left out).
        Rectangle {
            anchors.fill: face
            radius: 12
            color: "#808080"
            opacity: face.layer.enabled ? 0 : Math.max(0, 1 - card.contrast)
            visible: opacity > 0.004
        }
    }
}
