import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A small icon button of the title bar: 32 x 32 with 2 px at both sides, a faint background
// while hovered, its tooltip, and its action on a tap.
QuontaTooltip {
    id: button

    property string icon
    property var action: null
    readonly property bool hovered: hover.hovered
    readonly property color onSurface: Theme.colorScheme.onSurface

    preferBelow: true
    width: 36
    height: 32

    Rectangle {
        x: 2
        width: 32
        height: 32
        radius: 4
        color: button.hovered ? Qt.rgba(button.onSurface.r, button.onSurface.g, button.onSurface.b, 0.10) : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 16
            color: Qt.rgba(button.onSurface.r, button.onSurface.g, button.onSurface.b, 0.70)
        }
        HoverHandler { id: hover }
        TapHandler {
            onTapped: {
                const action = button.action
                if (action)
                    action()
            }
        }
    }
}
