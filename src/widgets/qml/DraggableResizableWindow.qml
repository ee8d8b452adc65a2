pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// An in-window floating panel on the glass frame: its title bar moves it, eight handles on its
// edges and corners resize it, and it stays `margin` inside the space it is given. It fills
// that space and draws itself at its own place in it; the rest lets the pointer through.
// `close` is the default title bar's close button: the owner removes the panel.
Item {
    id: root

    default property alias content: body.data
    property string title
    property size initialSize: Qt.size(800, 600)
    property size minSize: Qt.size(600, 400)
    property real margin: 12
    // Replaces the default title bar; it is still the area that moves the panel.
    property Item titleBar: null

    signal close()

    readonly property alias panelPosition: panel.position
    readonly property alias panelSize: panel.size
    readonly property color dividerColor: Theme.isDark ? Colors.light(31 / 255) : Colors.shade(31 / 255)

    onTitleBarChanged: if (titleBar) titleBar.parent = titleArea

    FloatingPanelState {
        id: panel
        initialSize: root.initialSize
        minSize: root.minSize
        margin: root.margin
        viewport: Qt.size(root.width > 0 ? root.width : (root.Window.window ? root.Window.window.width : 0),
                          root.height > 0 ? root.height : (root.Window.window ? root.Window.window.height : 0))
    }

    // One drag on a handle or the title bar: `step` gets each movement since the last one.
    component Dragging: DragHandler {
        id: dragging
        property var step: null
        property point last: Qt.point(0, 0)
        target: null
        onActiveChanged: last = Qt.point(0, 0)
        onTranslationChanged: {
            const dx = translation.x - last.x
            const dy = translation.y - last.y
            last = Qt.point(translation.x, translation.y)
            if (step)
                step(dx, dy)
        }
    }

    component ResizeHandle: Item {
        id: handle
        required property int edges
        property int cursor: Qt.ArrowCursor
        HoverHandler { cursorShape: handle.cursor }
        Dragging { step: (dx, dy) => panel.resize(handle.edges, dx, dy) }
    }

    Item {
        id: frame
        objectName: "draggable-resizable-window-frame"
        x: panel.position.x
        y: panel.position.y
        width: panel.size.width
        height: panel.size.height

        GlassModalContainer {
            anchors.fill: parent
            blurSigma: 6
            showAmbientGlow: true

            Item {
                id: titleArea
                objectName: "draggable-resizable-window-title-bar"
                width: parent.width
                height: root.titleBar ? root.titleBar.height : defaultTitleBar.height
                HoverHandler { cursorShape: Qt.SizeAllCursor }
                Dragging { step: (dx, dy) => panel.moveBy(dx, dy) }

                Item {
                    id: defaultTitleBar
                    visible: !root.titleBar
                    width: parent.width
                    height: 48
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: root.dividerColor
                    }
                    Text {
                        x: 16
                        width: closeButton.x - 8 - x
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: 600
                        color: Theme.current.primaryTextColor
                    }
                    Rectangle {
                        id: closeButton
                        objectName: "draggable-resizable-window-close"
                        x: parent.width - 16 - width + 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        radius: 16
                        color: closeHover.hovered ? Colors.withAlpha(Colors.danger, 0.1) : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: Localization.current.text("floatingPanelClose")
                        Accessible.onPressAction: root.close()
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 18
                            color: Theme.current.secondaryTextColor
                        }
                        HoverHandler { id: closeHover; cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: root.close() }
                    }
                }
            }
            Item {
                id: body
                y: titleArea.height
                width: parent.width
                height: parent.height - titleArea.height
            }
        }

        ResizeHandle {
            objectName: "draggable-resizable-window-right"
            edges: Qt.RightEdge; cursor: Qt.SizeHorCursor
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom; topMargin: 12; bottomMargin: 12 }
            width: 8
        }
        ResizeHandle {
            objectName: "draggable-resizable-window-left"
            edges: Qt.LeftEdge; cursor: Qt.SizeHorCursor
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; topMargin: 12; bottomMargin: 12 }
            width: 8
        }
        ResizeHandle {
            objectName: "draggable-resizable-window-bottom"
            edges: Qt.BottomEdge; cursor: Qt.SizeVerCursor
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 12; rightMargin: 12 }
            height: 8
        }
        ResizeHandle {
            objectName: "draggable-resizable-window-top"
            edges: Qt.TopEdge; cursor: Qt.SizeVerCursor
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 12; rightMargin: 12 }
            height: 8
        }
        ResizeHandle {
            objectName: "draggable-resizable-window-bottomRight"
            edges: Qt.BottomEdge | Qt.RightEdge; cursor: Qt.SizeFDiagCursor
            anchors { right: parent.right; bottom: parent.bottom }
            width: 16; height: 16
        }
        ResizeHandle {
            objectName: "draggable-resizable-window-bottomLeft"
            edges: Qt.BottomEdge | Qt.LeftEdge; cursor: Qt.SizeBDiagCursor
            anchors { left: parent.left; bottom: parent.bottom }
            width: 16; height: 16
        }
        ResizeHandle {
            objectName: "draggable-resizable-window-topRight"
            edges: Qt.TopEdge | Qt.RightEdge; cursor: Qt.SizeBDiagCursor
            anchors { right: parent.right; top: parent.top }
            width: 16; height: 16
        }
        ResizeHandle {
            objectName: "draggable-resizable-window-topLeft"
            edges: Qt.TopEdge | Qt.LeftEdge; cursor: Qt.SizeFDiagCursor
            anchors { left: parent.left; top: parent.top }
            width: 16; height: 16
        }
    }
}
