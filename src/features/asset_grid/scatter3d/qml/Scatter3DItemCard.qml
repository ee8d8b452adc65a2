pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetGrid3D

// One card of the 3D gallery: the grid's own cell in a box of `hoverMargin` free space, turned,
// blurred, dimmed and faded as its scene entry says (worked out by the card itself on every
// frame, see Scatter3DPositionedCard). Hovering it (while it is interactive) lifts it over
// 240 ms: it turns to face the viewer, sharpens and grows by 12 %.
Scatter3DPositionedCard {
    id: card

    // Where the gallery puts the grid's cell (made with `index`, `tileWidth` and `tileHeight` like
    // the flat layouts', in the cell's own context).
    readonly property Item cellHolder: face

    body: cardBody
    wash: contrastWash
    // The hover value, eased out.
    lift: hoverHandler.hovered && card.interactive ? 1 : 0
    Behavior on lift { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }

    // Outside the interactive zone the card takes no pointer input at all.
    enabled: interactive

    HoverHandler {
        id: hoverHandler
        cursorShape: Qt.PointingHandCursor
    }

    // Placed, sized, faded and transformed by the card.
    Item {
        id: cardBody

        // A pre-blurred shadow scaled to the card: no live blur per frame.
        BorderImage {
            readonly property real reach: 17 + 22 * card.lift
            x: -reach
            y: -reach
            width: cardBody.width + 2 * reach
            height: cardBody.height + 2 * reach
            source: "card_shadow.png"
            border { left: 36; top: 36; right: 36; bottom: 36 }
            opacity: 0.24 + 0.28 * card.lift
        }

        Item {
            id: face
            anchors.fill: parent
            // The cell's picture and its overlays end at the card's edge: the layer's texture
            // holds a blurred card to it, a sharp card drawn directly is clipped.
            clip: !card.layerEnabled
            layer.enabled: card.layerEnabled
            layer.smooth: true
            layer.textureSize: card.layerTextureSize
            layer.effect: ShaderEffect {
                property real contrast: card.contrast
                property size blurStep: card.blurStep
                property size itemSize: Qt.size(face.width, face.height)
                property real radius: 12
                fragmentShader: "qrc:/Quonta/AssetGrid3D/shaders/scatter3d_card.frag.qsb"
            }
        }

        // The grey that lowers a sharp card's contrast; its strength is set by the card.
        Rectangle {
            id: contrastWash
            anchors.fill: face
            radius: 12
            color: "#808080"
            visible: false
        }
    }
}
