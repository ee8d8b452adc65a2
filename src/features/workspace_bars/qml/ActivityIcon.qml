pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Routing
import Quonta.Theme
import Quonta.Widgets

// One item of the activity bar: its icon (the selected variant while selected) in a 48 px wide
// cell, a 2.5 px selection edge at the left, and its label in a bubble beside it once the
// pointer has rested on it for 250 ms.
Item {
    id: item

    // Material ligature names; the outlined style draws the item at rest when asked for.
    property string icon
    property string selectedIcon
    property bool outlinedAtRest: false
    property bool selected: false
    property string label
    property real cellSize: 48
    // The tooltip bubble's layer; the window's root overlay unless a test gives another.
    property Item overlay: AppRouter.rootOverlay

    readonly property bool hovered: hover.hovered
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color primary: Theme.colorScheme.primary
    property Item bubble: null

    signal tapped()

    width: cellSize
    height: 38
    Accessible.name: label
    Accessible.role: Accessible.Button

    function scheduleShow() {
        tipTimer.restart()
    }
    function dismiss() {
        tipTimer.stop()
        if (bubble)
            bubble.destroy()
        bubble = null
    }
    function showBubble() {
        if (bubble || !item.visible || item.width <= 0 || !overlay)
            return
        const origin = item.mapToItem(overlay, 0, 0)
        bubble = bubbleComponent.createObject(overlay, { x: origin.x + item.width + 8, y: origin.y + item.height / 2 - 15 })
    }

    Timer {
        id: tipTimer
        interval: 250
        onTriggered: item.showBubble()
    }
    Component.onDestruction: dismiss()

    Component {
        id: bubbleComponent
        ActivityTooltipBubble {
            label: item.label
        }
    }

    Rectangle {
        id: face
        anchors.fill: parent
        color: item.hovered && !item.selected ? Colors.withAlpha(item.primary, 0.08) : "transparent"
        Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(200) } }
        Rectangle {
            objectName: "selectionEdge"
            width: 2.5
            height: parent.height
            color: item.selected ? item.primary : item.hovered ? Colors.withAlpha(item.primary, 0.3) : "transparent"
        }
        MaterialIcon {
            anchors.centerIn: parent
            name: item.selected ? item.selectedIcon : item.icon
            outlined: !item.selected && item.outlinedAtRest
            size: 18
            color: item.selected || item.hovered ? item.primary : Colors.withAlpha(item.ink, 0.55)
            scale: item.hovered ? 1.12 : 1.0
            Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(200); easing.type: Easing.OutCubic } }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: hover.hovered ? item.scheduleShow() : item.dismiss()
    }
    TapHandler {
        onTapped: item.tapped()
    }
}
