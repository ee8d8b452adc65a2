import QtQuick
import Quonta.Theme

// A Material Icons glyph by code point.
Text {
    property int codePoint
    property real size: 18

    text: String.fromCodePoint(codePoint)
    font.family: "Material Icons"
    font.pixelSize: size
    color: Theme.colorScheme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
