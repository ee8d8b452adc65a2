import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One numbered step of the builder: a bordered card, its badge in the step's accent, the title
// over the subtitle, an optional button at the end of the first row, the content below.
Rectangle {
    id: section

    property int number: 1
    property color accent: Theme.colorScheme.primary
    property string title
    property string subtitle
    // Empty: no button.
    property string buttonLabel
    property string buttonName
    default property alias content: body.data
    signal buttonTapped()

    implicitHeight: head.height + body.implicitHeight + 16 * 2 + 12
    height: implicitHeight
    radius: 14
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.03)
    border.width: 1
    border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.4)

    Item {
        id: head
        x: 16
        y: 16
        width: parent.width - 32
        height: Math.max(40, heading.implicitHeight)
        Rectangle {
            id: badge
            width: 32
            height: 32
            radius: 16
            anchors.verticalCenter: parent.verticalCenter
            color: Colors.withAlpha(section.accent, 0.2)
            Text {
                anchors.centerIn: parent
                text: section.number
                font.family: Typography.family
                font.pixelSize: 15
                font.weight: 800
                color: section.accent
            }
        }
        Column {
            id: heading
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: button.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: section.title
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 700
                color: Theme.colorScheme.onSurface
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: section.subtitle
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        QuontaButton {
            id: button
            objectName: section.buttonName
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: section.buttonLabel !== ""
            width: visible ? implicitWidth : 0
            variant: QuontaButton.Variant.Text
            icon: "add"
            label: section.buttonLabel
            action: () => section.buttonTapped()
        }
    }
    Column {
        id: body
        x: 16
        anchors.top: head.bottom
        anchors.topMargin: 12
        width: parent.width - 32
    }
}
