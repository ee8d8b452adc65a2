import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A small dark pill on a card's picture: an optional icon, then the text.
Rectangle {
    id: pill
    property string icon
    property string text
    implicitWidth: content.implicitWidth + 12
    implicitHeight: content.implicitHeight + 6
    radius: 4
    color: Colors.shade(0.8)
    border.width: 0.6
    border.color: Colors.light(0.24)

    Row {
        id: content
        x: 6
        y: 3
        spacing: 2
        MaterialIcon {
            visible: pill.icon !== ""
            name: pill.icon
            size: 10
            color: Colors.light(0.7)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: pill.text
            color: Colors.white
            font.pixelSize: 10
            font.weight: Font.DemiBold
            font.letterSpacing: 0.3
        }
    }
}
