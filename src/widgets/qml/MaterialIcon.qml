import QtQuick
import Quonta.Widgets

// One Material icon by its name, in the rounded or the outlined style (npm material-icons).
Text {
    id: icon
    property string name
    property bool outlined: false
    property real size: 24

    text: name
    font.family: outlined ? MaterialIconFonts.outlined.name : MaterialIconFonts.rounded.name
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
