import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.TitleBar

// Shows or hides the library panel (left) or the details panel (right). Its tooltip stays
// English in every language, like the panel names of the window chrome; the bar hands it in
// as `message`.
QuontaTooltip {
    id: toggle

    property bool leftSide: true
    property bool active: true
    property var action: null
    readonly property bool hovered: hover.hovered
    readonly property color onSurface: Theme.colorScheme.onSurface

    preferBelow: true
    width: 30
    height: 28

    Rectangle {
        x: 1
        width: 28
        height: 28
        radius: 4
        color: toggle.hovered ? Qt.rgba(toggle.onSurface.r, toggle.onSurface.g, toggle.onSurface.b, 0.08) : "transparent"
        PanelIconPainter {
            anchors.fill: parent
            leftSide: toggle.leftSide
            active: toggle.active
            color: Qt.rgba(toggle.onSurface.r, toggle.onSurface.g, toggle.onSurface.b, 0.62)
        }
        HoverHandler { id: hover }
        TapHandler {
            onTapped: {
                const action = toggle.action
                if (action)
                    action()
            }
        }
    }
}
