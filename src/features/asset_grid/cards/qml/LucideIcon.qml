import QtQuick

// One glyph of the Lucide icon font, by code point.
Text {
    property int codePoint
    property real size: 24
    readonly property string family: lucide.name

    FontLoader { id: lucide; source: "qrc:/quonta/asset_grid/fonts/lucide.ttf" }

    text: String.fromCodePoint(codePoint)
    font.family: lucide.name
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
