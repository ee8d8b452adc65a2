pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// The kit's tooltip bubble around a target: shows after half a second of hovering. With a side
// set, the bubble opens beside the target in the window's overlay instead, flipping to the left
// only when it does not fit on the right and the left has more room.
Item {
    id: root

    enum Side { None, Right }

    default property alias content: target.data
    property string message
    property string icon
    property bool preferBelow: false
    // How long the pointer rests before the bubble shows, in milliseconds.
    property int delay: 500
    property int side: QuontaTooltip.Side.None
    readonly property bool shown: (bubbleTip !== null && bubbleTip.visible) || sideBubble !== null
    property Item sideBubble: null

    Accessible.description: message

    // Where a side bubble goes for a target at `rect` (window coordinates) in a window of `w` x `h`.
    function sidePlacement(rect, w, h) {
        const estimate = Math.min(260, Math.max(72, message.length * 6.5 + 24))
        const spaceRight = w - (rect.x + rect.width) - 8
        const spaceLeft = rect.x - 8
        const openRight = spaceRight >= estimate || spaceRight >= spaceLeft
        const maxWidth = Math.min(260, Math.max(48, openRight ? spaceRight : spaceLeft))
        const top = Math.min(Math.max(rect.y + rect.height / 2 - 16, 8), h - 40)
        return { openRight: openRight, maxWidth: maxWidth, top: top,
                 edge: openRight ? rect.x + rect.width + 8 : rect.x - 8 }
    }

    function showSide() {
        const window = root.Window.window
        if (sideBubble || !window || !root.visible || root.width <= 0)
            return
        const origin = root.mapToItem(null, 0, 0)
        const place = sidePlacement(Qt.rect(origin.x, origin.y, root.width, root.height), window.width, window.height)
        sideBubble = bubbleComponent.createObject(window.contentItem, { maxWidth: place.maxWidth })
        sideBubble.y = place.top
        sideBubble.x = place.openRight ? place.edge : place.edge - sideBubble.width
    }

    function hideSide() {
        if (sideBubble)
            sideBubble.destroy()
        sideBubble = null
    }

    Timer {
        id: showTimer
        interval: root.delay
        onTriggered: root.showSide()
    }

    Component.onDestruction: {
        showTimer.stop()
        hideSide()
    }

    Component {
        id: bubbleComponent
        Item {
            id: bubble
            objectName: "sideTooltipBubble"
            property real maxWidth: 260
            z: 10000
            enabled: false // never takes the pointer
            width: Math.min(maxWidth, line.implicitWidth + 20 + (glyph.visible ? glyph.implicitWidth + 6 : 0))
            height: Math.max(line.height, glyph.implicitHeight) + 12
            BoxShadow { color: Colors.shade(0.25); blur: 12; offsetY: 4; radius: 6 }
            Rectangle {
                anchors.fill: parent
                radius: 6
                readonly property color surface: Theme.colorScheme.surface
                readonly property color edge: Theme.tokens.glassBorderColor
                color: Qt.rgba(surface.r, surface.g, surface.b, 0.98)
                border.width: 0.8
                border.color: Qt.rgba(edge.r, edge.g, edge.b, 0.6)
            }
            MaterialIcon {
                id: glyph
                objectName: "tooltipIcon"
                x: 10
                y: 6
                visible: root.icon.length > 0
                name: root.icon
                size: Typography.body
                color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.8)
            }
            Text {
                id: line
                x: glyph.visible ? glyph.x + glyph.implicitWidth + 6 : 10
                y: 6
                width: Math.min(implicitWidth, bubble.maxWidth - x - 10)
                wrapMode: Text.Wrap
                text: root.message
                font.family: Typography.family
                font.pixelSize: Typography.caption
                font.weight: 500
                color: Theme.colorScheme.onSurface
            }
        }
    }

    implicitWidth: target.childrenRect.width
    implicitHeight: target.childrenRect.height

    Item { id: target; anchors.fill: parent }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (root.side === QuontaTooltip.Side.None)
                return
            showTimer.stop()
            if (hovered)
                showTimer.start()
            else
                root.hideSide()
        }
    }

    // The bubble is made on the first hover, then kept: a window holds many targets that are
    // never hovered, and each bubble is a popup with a shadow of its own.
    readonly property bool bubbleWanted: side === QuontaTooltip.Side.None && hover.hovered && message.length > 0
    property ToolTip bubbleTip: null
    onBubbleWantedChanged: {
        if (bubbleWanted && !bubbleTip)
            bubbleTip = bubbleTipComponent.createObject(root) as ToolTip
    }

    Component {
        id: bubbleTipComponent
        ToolTip {
            objectName: "tooltipBubble"
            parent: root
            visible: root.bubbleWanted
            delay: root.delay
            // Below the target only when asked and when the window has room for it.
            readonly property real spaceBelow: root.Window.window
                ? root.Window.window.height - root.mapToItem(null, 0, root.height).y : 0
            y: root.preferBelow && spaceBelow >= implicitHeight + 8 ? root.height + 4 : -implicitHeight - 4
            x: (root.width - implicitWidth) / 2
            leftPadding: 10
            rightPadding: 10
            topPadding: 6
            bottomPadding: 6
            contentItem: Row {
                spacing: 6
                MaterialIcon {
                    objectName: "tooltipIcon"
                    visible: root.icon.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.icon
                    size: Typography.body
                    color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.8)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.message
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    font.weight: 500
                    color: Theme.colorScheme.onSurface
                }
            }
            background: Item {
                BoxShadow { color: Colors.shade(0.25); blur: 12; offsetY: 4; radius: 6 }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    readonly property color surface: Theme.colorScheme.surface
                    color: Qt.rgba(surface.r, surface.g, surface.b, 0.98)
                    readonly property color edge: Theme.tokens.glassBorderColor
                    border.width: 0.8
                    border.color: Qt.rgba(edge.r, edge.g, edge.b, 0.6)
                }
            }
        }
    }
}
