import QtQuick
import Quonta.Theme

// A line, a small chip with the word that joins two items ("OR"), and another line.
Item {
    id: divider
    property string label
    implicitHeight: 22
    height: implicitHeight
    Rectangle {
        anchors.left: parent.left
        anchors.right: chip.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Theme.colorScheme.outlineVariant
    }
    Rectangle {
        id: chip
        anchors.centerIn: parent
        width: word.implicitWidth + 16
        height: 20
        radius: 10
        color: Colors.withAlpha(Theme.colorScheme.primary, 0.14)
        Text {
            id: word
            anchors.centerIn: parent
            text: divider.label
            font.family: Typography.family
            font.pixelSize: 11
            font.weight: 800
            color: Theme.colorScheme.primary
        }
    }
    Rectangle {
        anchors.left: chip.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Theme.colorScheme.outlineVariant
    }
}
