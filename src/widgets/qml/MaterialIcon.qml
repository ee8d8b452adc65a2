import QtQuick

// One Material icon by its name, in the rounded or the outlined style (npm material-icons).
Text {
    id: icon
    property string name
    property bool outlined: false
    property real size: 24

    FontLoader { id: rounded; source: "qrc:/quonta/widgets/fonts/material-icons-round.woff" }
    FontLoader { id: outlinedFont; source: "qrc:/quonta/widgets/fonts/material-icons-outlined.woff" }

    text: name
    font.family: outlined ? outlinedFont.name : rounded.name
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
