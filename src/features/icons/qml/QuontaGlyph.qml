import QtQuick
import Quonta.Theme
import Quonta.Icons

// One glyph of the icon sets in a square of `size` and one colour, whichever form it has: a
// character of an icon font, or an SVG of a set without a font, tinted like a mask icon so both
// take the asked colour the same way. `glyph` is the resolver's drawing of it (text, family,
// styleName, glyphSvg).
Item {
    id: root

    property var glyph: ({})
    property color color: Theme.colorScheme.onSurface
    property real size: 24

    readonly property bool fromSvg: !!glyph && !!glyph.glyphSvg

    implicitWidth: size
    implicitHeight: size

    Text {
        objectName: "iconGlyph"
        anchors.centerIn: parent
        visible: !root.fromSvg && !!root.glyph && !!root.glyph.text
        text: visible ? root.glyph.text : ""
        font.family: visible ? root.glyph.family : ""
        font.styleName: visible ? root.glyph.styleName : ""
        font.pixelSize: Math.max(1, root.size)
        color: root.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    IconFileImage {
        objectName: "iconGlyphSvg"
        // The square of the font form: the sets' view boxes carry the same inner margin as
        // icon font glyphs, so both forms come out the same size.
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: root.fromSvg
        file: visible ? root.glyph.glyphSvg : ""
        svg: true
        tinted: true
        tint: root.color
    }
}
