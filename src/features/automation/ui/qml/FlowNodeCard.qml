import QtQuick
import Quonta.Theme
import Quonta.Widgets

// What a node shows: its icon and badge in the accent, the title (two lines at most) and the
// subtitle (one line). Far out only the badge and icon are drawn.
Column {
    id: card
    property string title
    property string subtitle
    property string badge
    property string icon
    property bool iconOutlined: false
    property color accent: "white"
    property bool detailed: true
    spacing: 4
    Row {
        spacing: 6
        MaterialIcon { name: card.icon; outlined: card.iconOutlined; size: 16; color: card.accent; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: card.badge.toUpperCase()
            font.family: Typography.family
            font.pixelSize: 11
            font.weight: 800
            color: card.accent
        }
    }
    Text {
        visible: card.detailed
        width: card.width
        text: card.title
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        font.family: Typography.family
        font.pixelSize: 13
        font.weight: 600
        color: Theme.colorScheme.onSurface
    }
    Text {
        visible: card.detailed
        width: card.width
        text: card.subtitle
        maximumLineCount: 1
        elide: Text.ElideRight
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
    }
}
