pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.TagHover

// The open card in the window's layer, placed beside its tag; it grows in from the side of the
// tag (the scale origin) while it fades in and slides up into place.
Item {
    id: overlay

    required property var placement
    required property real windowHeight
    property AppScope scope: null
    property string tagId
    property int fallbackCount: 0
    signal pointerEntered()
    signal pointerExited()

    objectName: "tagHoverCard"
    z: 10000
    x: placement.left
    y: placement.above ? windowHeight - placement.bottomOffset - height : placement.top
    width: 360
    height: Math.min(card.implicitHeight, 480)
    opacity: 0

    transform: [
        Scale {
            id: scale
            origin.x: (overlay.placement.originX + 1) / 2 * overlay.width
            origin.y: overlay.placement.above ? overlay.height : 0
            xScale: 0.95
            yScale: 0.95
        },
        Translate {
            id: slide
            y: overlay.height * 0.05
        }
    ]

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: overlay; property: "opacity"; from: 0; to: 1; duration: 300
            easing.type: Easing.Bezier; easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1, 1]
        }
        NumberAnimation {
            target: scale; properties: "xScale,yScale"; from: 0.95; to: 1; duration: 300
            easing.type: Easing.Bezier; easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
        }
        NumberAnimation {
            target: slide; property: "y"; from: overlay.height * 0.05; to: 0; duration: 300
            easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1]
        }
    }

    HoverHandler {
        onHoveredChanged: hovered ? overlay.pointerEntered() : overlay.pointerExited()
    }

    TagHoverCard {
        id: card
        width: 360
        height: overlay.height
        scope: overlay.scope
        tagId: overlay.tagId
        fallbackCount: overlay.fallbackCount
    }
}
