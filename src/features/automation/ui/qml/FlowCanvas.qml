pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.AutomationEditor

// The flow's canvas over its graph: nodes a drag moves and a tap selects, their locked
// connections with "OR" on every trigger after the first, a pan by dragging the background, wheel
// and pinch zoom within bounds; fitted to the graph the first time it has room. With `expanded`,
// a minimap whose click centres the view there. Nothing is made, removed or rewired here.
Rectangle {
    id: canvas

    property FlowGraphController controller: null
    property bool expanded: false

    objectName: "flowCanvas"
    clip: true
    color: Theme.colorScheme.surface
    onWidthChanged: if (controller) controller.setViewport(width, height)
    onHeightChanged: if (controller) controller.setViewport(width, height)
    onControllerChanged: if (controller) controller.setViewport(width, height)

    // The background grid, at the theme's outline variant.
    Grid {
        anchors.fill: parent
        columns: Math.ceil(parent.width / 32) + 1
        opacity: 0.55
        Repeater {
            model: (Math.ceil(canvas.width / 32) + 1) * (Math.ceil(canvas.height / 32) + 1)
            delegate: Item {
                width: 32
                height: 32
                Rectangle { width: 2; height: 2; radius: 1; color: Theme.colorScheme.outlineVariant }
            }
        }
    }

    DragHandler {
        id: pan
        target: null
        property point last
        onActiveChanged: last = centroid.position
        onCentroidChanged: {
            if (active && canvas.controller) {
                canvas.controller.panBy(centroid.position.x - last.x, centroid.position.y - last.y)
                last = centroid.position
            }
        }
    }
    WheelHandler {
        onWheel: event => {
            if (canvas.controller)
                canvas.controller.zoomAt(event.angleDelta.y > 0 ? 1.1 : 1 / 1.1, event.x, event.y)
        }
    }
    PinchHandler {
        target: null
        property real last: 1
        onActiveChanged: last = 1
        onActiveScaleChanged: {
            if (canvas.controller) {
                canvas.controller.zoomAt(activeScale / last, centroid.position.x, centroid.position.y)
                last = activeScale
            }
        }
    }

    Item {
        id: scene
        objectName: "flowScene"
        transform: Matrix4x4 { matrix: canvas.controller ? canvas.controller.transform : Qt.matrix4x4() }

        Repeater {
            model: canvas.controller ? canvas.controller.connections : null
            delegate: Item {
                id: link
                required property string connectionId
                required property real fromX
                required property real fromY
                required property real toX
                required property real toY
                required property string label
                FlowConnectionLine {
                    fromX: link.fromX
                    fromY: link.fromY
                    toX: link.toX
                    toY: link.toY
                }
                Rectangle {
                    objectName: "flowConnectionLabel"
                    visible: link.label !== ""
                    x: (link.fromX + link.toX) / 2 - width / 2
                    y: (link.fromY + link.toY) / 2 - height / 2
                    width: orWord.implicitWidth + 12
                    height: 18
                    radius: 9
                    color: Theme.colorScheme.surface
                    border.width: 1
                    border.color: Theme.colorScheme.outline
                    Text {
                        id: orWord
                        anchors.centerIn: parent
                        text: link.label
                        font.family: Typography.family
                        font.pixelSize: 10
                        font.weight: 800
                        color: Theme.colorScheme.onSurface
                    }
                }
            }
        }

        Repeater {
            model: canvas.controller ? canvas.controller.nodes : null
            delegate: Item {
                id: node
                required property string nodeId
                required property real nodeX
                required property real nodeY
                required property real nodeWidth
                required property real nodeHeight
                required property string shape
                required property string title
                required property string subtitle
                required property string badge
                required property string icon
                required property bool iconOutlined
                required property color accent
                required property int selectionKind
                required property int selectionIndex
                required property bool selected
                objectName: "flowNode_" + ["trigger", "selector", "action"][selectionKind] + "_" + selectionIndex
                x: nodeX
                y: nodeY
                width: nodeWidth
                height: nodeHeight

                FlowNodeOutline {
                    visible: node.shape !== "rectangle"
                    anchors.fill: parent
                    shape: node.shape
                    accent: node.accent
                    selected: node.selected
                }
                Rectangle {
                    visible: node.shape === "rectangle"
                    anchors.fill: parent
                    radius: 12
                    color: Theme.colorScheme.surfaceContainerHighest.a > 0 ? Theme.colorScheme.surfaceContainerHighest : Theme.colorScheme.surface
                    border.width: node.selected ? 3 : 1.5
                    border.color: node.accent
                }
                FlowNodeCard {
                    x: node.shape === "diamond" ? 42 : 18
                    y: 14
                    width: node.width - 2 * x
                    height: node.height - 28
                    anchors.verticalCenter: node.shape === "rectangle" ? undefined : parent.verticalCenter
                    title: node.title
                    subtitle: node.subtitle
                    badge: node.badge
                    icon: node.icon
                    iconOutlined: node.iconOutlined
                    accent: node.accent
                    detailed: canvas.controller !== null && canvas.controller.detailed
                }
                TapHandler {
                    onTapped: canvas.controller.select(node.selectionKind, node.selectionIndex)
                }
                DragHandler {
                    target: null
                    property point last
                    onActiveChanged: last = centroid.scenePosition
                    onCentroidChanged: {
                        if (active) {
                            canvas.controller.moveNode(node.nodeId, centroid.scenePosition.x - last.x, centroid.scenePosition.y - last.y)
                            last = centroid.scenePosition
                        }
                    }
                }
            }
        }
    }

    // Where the graph lies and what the view shows of it; a click centres the view there.
    Rectangle {
        id: minimap
        objectName: "flowMinimap"
        visible: canvas.expanded && canvas.controller !== null
        readonly property rect box: canvas.controller ? canvas.controller.bounds : Qt.rect(0, 0, 1, 1)
        readonly property real ratio: Math.min(width / Math.max(1, box.width), height / Math.max(1, box.height))
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        width: 180
        height: 110
        radius: 8
        clip: true
        color: Colors.withAlpha(Theme.colorScheme.surfaceContainerHighest.a > 0 ? Theme.colorScheme.surfaceContainerHighest : Theme.colorScheme.surface, 0.9)
        border.width: 1
        border.color: Theme.colorScheme.outlineVariant
        Repeater {
            model: canvas.controller ? canvas.controller.nodes : null
            delegate: Rectangle {
                required property real nodeX
                required property real nodeY
                required property real nodeWidth
                required property real nodeHeight
                required property color accent
                x: (nodeX - minimap.box.x) * minimap.ratio
                y: (nodeY - minimap.box.y) * minimap.ratio
                width: Math.max(2, nodeWidth * minimap.ratio)
                height: Math.max(2, nodeHeight * minimap.ratio)
                radius: 2
                color: accent
            }
        }
        TapHandler {
            onTapped: point => canvas.controller.centreOn(minimap.box.x + point.position.x / minimap.ratio,
                                                          minimap.box.y + point.position.y / minimap.ratio)
        }
    }
}
