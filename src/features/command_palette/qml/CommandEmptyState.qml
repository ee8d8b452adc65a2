import QtQuick
import Quonta.Theme
import Quonta.Icons

// No command to list: why, under a search icon.
Item {
    id: empty
    property string text

    implicitHeight: column.implicitHeight + 64

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 10
        QuontaIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 28
            iconId: "ui:manage_search"
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: empty.text
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.colorScheme.onSurfaceVariant
        }
    }
}
