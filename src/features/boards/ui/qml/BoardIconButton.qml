import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A compact icon button with its tooltip, for the board's header, tool bar and the create page.
QuontaTooltip {
    id: button

    property string icon
    property bool selected: false
    signal activated()

    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color accent: Theme.colorScheme.primary

    width: 32
    height: 32

    Rectangle {
        objectName: button.objectName + "Face"
        width: 32
        height: 32
        radius: 8
        color: button.selected ? Colors.withAlpha(button.accent, 0.14)
             : (hover.hovered ? Colors.withAlpha(button.ink, 0.08) : "transparent")
        MaterialIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 18
            color: button.selected ? button.accent : button.ink
            opacity: button.selected ? 1.0 : 0.8
        }
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: button.activated() }
    }
}
