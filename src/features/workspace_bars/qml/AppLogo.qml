import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The logo at the top of the activity bar. Dragging it moves the window, a double click
// maximises or restores it; the pointer over it brightens and enlarges the tile.
Item {
    id: logo

    readonly property bool hovered: hover.hovered

    width: 48
    height: 48

    QuontaLogo {
        anchors.centerIn: parent
        size: 32
        padding: 4
        radius: 8
        opacity: logo.hovered ? 1.0 : 0.85
        scale: logo.hovered ? 1.1 : 1.0
        Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(150) } }
        Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(200); easing.type: Easing.OutBack } }
    }
    WindowDragArea {
        objectName: "logoDrag"
        anchors.fill: parent
        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
    }
}
