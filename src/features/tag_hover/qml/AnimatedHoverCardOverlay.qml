pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.TagHover

// The open card in the window's layer, placed beside its tag; it grows in from the side of the
// tag (the scale origin) while it fades in and slides up into place.
Item {
    id: overlay

    required property tagCardPlacement placement
    // The tag and the window it opened in, for the card's vertical box once its content is known.
    required property rect trigger
    required property size windowSize
    required property TagHoverController controller
    readonly property tagCardBox box: controller.fit(trigger, windowSize, card.implicitHeight)
    property AppScope scope: null
    property string tagId
    property int fallbackCount: 0
    signal pointerEntered()
    signal pointerExited()

    objectName: "tagHoverCard"
    z: 10000
    x: placement.left
    y: box.top
    width: 360
    height: box.height
    opacity: 0

    transform: [
        Scale {
            id: scale
            origin.x: (overlay.placement.originX + 1) / 2 * overlay.width
            origin.y: overlay.box.above ? overlay.height : 0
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
