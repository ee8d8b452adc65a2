import QtQuick
import Quonta.Theme

// A section's heading in a picker's list.
Item {
    id: heading
    property string text
    implicitHeight: 36
    height: implicitHeight
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: heading.text
        font.family: Typography.family
        font.pixelSize: 13
        font.weight: 600
        color: Theme.colorScheme.onSurfaceVariant
    }
}
