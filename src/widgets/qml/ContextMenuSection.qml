import QtQuick
import Quonta.Theme

// The title of a group of rows, in capitals, as a small muted caption.
Item {
    property string title
    implicitHeight: visible ? 28 : 0
    height: implicitHeight
    Text {
        x: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        width: parent.width - 28
        text: parent.title.toUpperCase()
        elide: Text.ElideRight
        color: Theme.current.secondaryTextColor
        font.family: Typography.family
        font.pixelSize: 11
        font.weight: 600
        font.letterSpacing: 0.6
    }
}
