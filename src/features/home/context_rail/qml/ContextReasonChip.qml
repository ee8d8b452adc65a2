import QtQuick
import Quonta.Theme

// One reason of a suggestion on its tile: a small pill of one line in the reason's colour.
Rectangle {
    id: chip

    property alias text: label.text
    property color chipColor: "#FFFFFF"

    width: label.implicitWidth + 10
    height: 16
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.6)
    border.width: 0.8
    border.color: Colors.withAlpha(chipColor, 0.8)

    Text {
        id: label
        anchors.centerIn: parent
        font.family: Typography.family
        font.pixelSize: 9
        font.bold: true
        color: chip.chipColor
    }
}
