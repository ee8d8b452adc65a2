import QtQuick
import Quonta.Theme

// A key label as a small pill: "Esc", "Ctrl+F".
Rectangle {
    property string label

    implicitWidth: text.implicitWidth + 14
    implicitHeight: text.implicitHeight + 6
    radius: 6
    color: Qt.alpha(Theme.colorScheme.surfaceContainerHighest, 0.72)
    border.width: 1
    border.color: Qt.alpha(Theme.colorScheme.outlineVariant, 0.56)

    Text {
        id: text
        anchors.centerIn: parent
        text: parent.label
        font.family: Typography.family
        font.pixelSize: 10
        font.weight: Font.Bold
        color: Theme.colorScheme.onSurfaceVariant
    }
}
