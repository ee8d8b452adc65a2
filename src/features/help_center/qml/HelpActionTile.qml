import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One way forward from the support page: icon, title, subtitle and a chevron.
Item {
    id: tile

    property string icon
    property string title
    property string subtitle
    signal clicked()

    height: box.height + 10
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        id: box
        width: parent.width
        height: Math.max(20, texts.implicitHeight) + 24
        radius: 8
        color: hover.hovered ? Qt.alpha(Theme.colorScheme.onSurface, 0.04) : "transparent"
        border.width: 1
        border.color: Qt.alpha(Theme.colorScheme.outlineVariant, 0.45)

        MaterialIcon {
            id: leading
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            size: 20
            color: Theme.current.accentColor
        }
        Column {
            id: texts
            x: leading.x + 20 + 12
            width: box.width - x - 12 - 20 - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                width: parent.width
                text: tile.title
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Text {
                width: parent.width
                text: tile.subtitle
                wrapMode: Text.Wrap
                lineHeight: 1.3
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.current.secondaryTextColor
            }
        }
        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 20
            color: Theme.current.secondaryTextColor
        }
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: tile.clicked() }
    }
}
