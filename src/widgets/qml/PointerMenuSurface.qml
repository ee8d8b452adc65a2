import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The surface of a menu opened at the pointer (and of its submenus): a rounded card with a soft
// shadow.
Item {
    readonly property var scheme: Theme.colorScheme
    BoxShadow {
        color: Colors.shade(0.3)
        blur: 16
        offsetY: 6
        radius: 8
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: parent.scheme.surface
        border.width: 1
        border.color: Qt.rgba(parent.scheme.onSurface.r, parent.scheme.onSurface.g, parent.scheme.onSurface.b, 0.12)
    }
}
