import QtQuick
import Quonta.Theme

// A tag or property chip of a card's overlay; emphasised for the tag count.
Rectangle {
    id: chip
    property string text
    property bool emphasised: false
    property real maximumWidth: 1e6
    implicitWidth: Math.min(label.implicitWidth + 8, maximumWidth)
    implicitHeight: label.implicitHeight + 2
    radius: 3
    color: Colors.light(emphasised ? 0.24 : 0.12)

    Text {
        id: label
        x: 4
        y: 1
        width: chip.width - 8
        text: chip.text
        color: chip.emphasised ? Colors.white : Colors.light(0.7)
        font.pixelSize: 9
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
