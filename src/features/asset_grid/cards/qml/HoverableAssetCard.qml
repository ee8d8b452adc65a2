import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.AssetGrid

// One asset card with the grid's hover behaviour: it lifts and glows while the pointer is over
// it, publishes itself as the hovered asset, opens its hover layer after the user's delay, and
// hands taps, double taps and secondary taps to its owner. At most one card is hovered at once.
// The glow is a computed nine-patch (CardGlow): its opacity and place follow the lift, so no
// frame of the animation paints anything again.
Item {
    id: root

    default property alias content: cardSlot.data
    property AppScope scope: null
    property string assetId
    property bool isSelected: false
    property real hoverTriggerWidth: -1 // below 0: the card's width
    property bool elevateOnHover: true
    property bool suppressHoverPlayback: false
    // Whether the content is clipped to the card's box.
    property bool clipContent: true
    // The asset's dominant colour for the coloured glow; transparent while unknown.
    property color dominantColor: "transparent"
    property bool showColorShadow: false
    readonly property alias hoverState: hover
    // The hover layer's place; the layer comes with the hover previews.
    readonly property alias overlaySlot: overlaySlot
    // The hover layer the hover previews build (a CardHoverLayer), loaded while the layer
    // shows; none: the card shows no layer.
    property Component hoverLayer: null
    property cardAsset hoverAsset
    property GridCellActions actions: null
    // The keyboard modifiers of the last tap or secondary press.
    property int lastModifiers: 0

    signal tapped()
    signal doubleTapped()
    signal secondaryTapped(real globalX, real globalY)

    readonly property var scheme: Theme.colorScheme
    readonly property bool dark: Theme.isDark
    // The lift runs 200 ms forward and 150 ms back; both become 0 when motion is turned off.
    property real elevation: hover.raised ? 8 : 0
    Behavior on elevation {
        NumberAnimation {
            duration: hover.raised ? QuontaMotion.durationOf(200) : QuontaMotion.durationOf(150)
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
        }
    }
    property real borderProgress: hover.raised ? 1 : 0
    Behavior on borderProgress {
        NumberAnimation {
            duration: hover.raised ? QuontaMotion.durationOf(200) : QuontaMotion.durationOf(150)
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1, 1]
        }
    }
    readonly property bool coloredGlow: showColorShadow && dominantColor.a > 0
    readonly property bool glowShown: elevateOnHover && (hover.hovered || elevation > 2)

    HoverableCardState {
        id: hover
        scope: root.scope
        assetId: root.assetId
    }

    // The glow at full lift; the lift scales its reach, offset and opacity.
    CardGlow {
        id: glow
        objectName: "hoverableCardGlow"
        visible: root.glowShown && opacity > 0
        readonly property real e: root.elevation
        readonly property real reach: root.coloredGlow ? 0.5 * e : 0
        readonly property real drop: root.coloredGlow ? 0.8 * e : e / 2
        radius: 12
        blur: root.coloredGlow ? 20 : 12
        color: root.coloredGlow ? Colors.withAlpha(root.dominantColor, 0.25)
                                : (root.dark ? Colors.shade(0.25) : Colors.shade(0.08))
        opacity: Math.min(1, e / 8)
        x: -margin - reach
        y: -margin - reach + drop
        width: root.width + 2 * (margin + reach)
        height: root.height + 2 * (margin + reach)
    }

    Rectangle {
        id: surface
        objectName: "hoverableCardSurface"
        anchors.fill: parent
        radius: 12
        color: hover.hovered && !root.isSelected && !root.elevateOnHover
               ? Colors.withAlpha(root.scheme.onSurface, 0.05) : "transparent"
    }

    // The card, clipped to its box unless its content keeps inside it by itself. A clip of
    // its own keeps every card's pictures, texts and badges in batches of their own: a grid
    // of a dozen cards then draws some twenty batches more each frame.
    Item {
        id: cardSlot
        objectName: "hoverableCardContent"
        anchors.fill: parent
        clip: root.clipContent
    }

    Item {
        id: overlaySlot
        objectName: "hoverableCardOverlaySlot"
        anchors.fill: parent
        visible: hover.showOverlay

        Loader {
            id: layerLoader
            readonly property CardHoverLayer hoverItem: item as CardHoverLayer
            anchors.fill: parent
            active: hover.showOverlay && root.hoverLayer !== null
            sourceComponent: root.hoverLayer
        }
    }
    // What the card hands its layer.
    Binding { target: layerLoader.hoverItem; property: "scope"; value: root.scope; when: layerLoader.hoverItem !== null }
    Binding { target: layerLoader.hoverItem; property: "asset"; value: root.hoverAsset; when: layerLoader.hoverItem !== null }
    Binding { target: layerLoader.hoverItem; property: "actions"; value: root.actions; when: layerLoader.hoverItem !== null }
    Binding { target: layerLoader.hoverItem; property: "buttonWidth"; value: root.hoverTriggerWidth; when: layerLoader.hoverItem !== null }
    Binding { target: layerLoader.hoverItem; property: "suppressHoverPlayback"; value: root.suppressHoverPlayback; when: layerLoader.hoverItem !== null }
    Binding { target: layerLoader.hoverItem; property: "backdrop"; value: cardSlot; when: layerLoader.hoverItem !== null }
    Binding {
        target: hover
        property: "overlayShowing"
        value: layerLoader.hoverItem !== null && layerLoader.hoverItem.anyOverlayShowing
    }
    Connections {
        target: hover
        function onHideOverlaysRequested() {
            if (layerLoader.hoverItem)
                layerLoader.hoverItem.hideRequested()
        }
    }
    Connections {
        target: layerLoader.hoverItem
        function onClosed() { hover.overlayClosed() }
    }

    Rectangle {
        objectName: "hoverableCardBorder"
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: root.isSelected ? root.scheme.primary
                                      : Colors.withAlpha(Colors.cardHoverBlue, 0.4 * root.borderProgress)
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: hovered ? hover.pointerEntered() : hover.pointerExited()
    }
    // Taps on the whole box, transparent parts included.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: (eventPoint, button) => {
            root.lastModifiers = point.modifiers
            root.tapped()
        }
        onDoubleTapped: (eventPoint, button) => {
            hover.endHoverForDoubleTap()
            root.doubleTapped()
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onPressedChanged: {
            if (!pressed)
                return
            root.lastModifiers = point.modifiers
            const global = root.mapToGlobal(point.position.x, point.position.y)
            root.secondaryTapped(global.x, global.y)
        }
    }
}
