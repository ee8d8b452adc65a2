import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A full-width notice in place of the boards: an icon, a title over a line of text and, when
// given, an outlined button.
Rectangle {
    id: notice

    property string icon
    property string title
    property string text
    property string buttonLabel
    signal activated()

    implicitHeight: 96
    radius: 14
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.04)
    border.width: 1
    border.color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.6)

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: notice.icon
            size: 28
            color: Theme.colorScheme.primary
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 - (button.visible ? button.width + 16 : 0)
            spacing: 4
            Text {
                objectName: "recentBoardsNoticeTitle"
                width: parent.width
                text: notice.title
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Text {
                width: parent.width
                text: notice.text
                wrapMode: Text.WordWrap
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        QuontaButton {
            id: button
            objectName: "recentBoardsNoticeButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: notice.buttonLabel !== ""
            variant: QuontaButton.Variant.Secondary
            label: notice.buttonLabel
            action: () => notice.activated()
        }
    }
}
