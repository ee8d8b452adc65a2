import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A picker's title row with its close button at the right.
Item {
    id: header

    property string title
    property Item trailing: null
    signal closeRequested()

    implicitHeight: 40
    implicitWidth: 200

    Text {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font.family: Typography.family
        font.pixelSize: Typography.title
        font.weight: 600
        color: Theme.colorScheme.onSurface
    }
    HoverBox {
        objectName: "pickerClose"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        borderRadius: 14
        hoverScale: 1.15
        tapAction: () => header.closeRequested()
        MaterialIcon {
            anchors.centerIn: parent
            name: "close"
            size: 18
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.7)
        }
    }
}
