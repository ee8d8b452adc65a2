import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One entry of a picker: its catalogue category's icon, title and subtitle, a chevron when it can be chosen and a
// lock when it cannot; the entry being replaced shows selected.
Rectangle {
    id: row
    property var entry: ({})
    property string icon
    signal chosen()

    implicitHeight: 56
    height: implicitHeight
    radius: 8
    color: entry.selected ? Colors.withAlpha(Theme.colorScheme.primary, 0.16)
         : hover.hovered && entry.available ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.06) : "transparent"
    opacity: entry.available ? 1 : 0.55

    MaterialIcon {
        id: lead
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        outlined: row.entry.iconOutlined === true
        size: 20
        color: Theme.colorScheme.primary
    }
    Column {
        anchors.left: lead.right
        anchors.leftMargin: 12
        anchors.right: trail.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: row.entry.title || ""
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.colorScheme.onSurface
        }
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: row.entry.subtitle || ""
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
    }
    MaterialIcon {
        id: trail
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: row.entry.available ? "chevron_right" : "lock_clock"
        size: 20
        color: Theme.colorScheme.onSurfaceVariant
    }
    HoverHandler { id: hover }
    TapHandler {
        enabled: row.entry.available === true
        onTapped: row.chosen()
    }
}
