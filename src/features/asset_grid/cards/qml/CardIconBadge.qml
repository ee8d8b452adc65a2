import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A small dark square on a card's picture holding one icon.
Rectangle {
    id: badge
    property string icon
    property color iconColor: Colors.light(0.7)
    implicitWidth: glyph.width + 8
    implicitHeight: glyph.height + 8
    radius: 4
    color: Colors.shade(0.8)
    border.width: 0.6
    border.color: Colors.light(0.24)

    MaterialIcon {
        id: glyph
        anchors.centerIn: parent
        width: 12
        height: 12
        name: badge.icon
        size: 12
        color: badge.iconColor
    }
}
