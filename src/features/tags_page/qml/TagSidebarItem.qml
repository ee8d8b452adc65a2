import QtQuick
import Quonta.Icons
import Quonta.TagsPage
import Quonta.Theme
import Quonta.Widgets

// One row of the tags page sidebar: icon, label and count. A tag group's row also takes dragged
// tags: while the application's own tag drag hovers it, it shows its drop highlight.
Item {
    id: row
    property string label
    property string icon
    property bool iconIsId: false   // `icon` is a group's icon id rather than a glyph name
    property color iconColor: "transparent" // transparent: the row's default
    property int count: -1
    property bool chosen: false
    property bool acceptsDrops: false
    property var tapAction: null
    property var secondaryAction: null   // called with the pointer's window position
    property var dropAction: null        // called with the drag's payload
    readonly property bool dropHighlight: drop.containsDrag

    readonly property color primary: Theme.colorScheme.primary
    readonly property color accent: Theme.current.accentColor
    readonly property color defaultIcon: iconColor.a > 0 ? iconColor : Theme.colorScheme.onSurfaceVariant
    readonly property color glyphColor: dropHighlight ? primary : chosen ? accent : defaultIcon
    readonly property color labelColor: dropHighlight ? primary : chosen ? accent : Theme.current.primaryTextColor

    height: 32

    DropArea {
        id: drop
        anchors.fill: parent
        enabled: row.acceptsDrops
        keys: ["application/x-quonta-tag-ids"]
        onDropped: event => {
            const tile = event.source as InteractiveTagItem
            if (!tile)
                return
            event.acceptProposedAction()
            if (row.dropAction)
                row.dropAction(tile.payload())
        }
    }

    Rectangle {
        objectName: "dropHighlight"
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 6
        visible: row.dropHighlight
        color: Colors.withAlpha(row.primary, 0.3)
        border.width: 2
        border.color: row.primary
    }

    QuontaHoverable {
        id: hoverable
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        borderRadius: 6
        isSelected: row.chosen && !row.dropHighlight
        tapAction: () => { if (row.tapAction) row.tapAction() }
        secondaryTapAction: info => { if (row.secondaryAction) row.secondaryAction(hoverable.mapToItem(null, info.localX, info.localY)) }

        Item {
            width: row.width - 8
            height: row.height
            Item {
                id: glyph
                x: 10
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                QuontaIcon {
                    anchors.fill: parent
                    visible: row.iconIsId
                    iconId: row.iconIsId ? row.icon : ""
                    size: 18
                    color: row.glyphColor
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: !row.iconIsId
                    name: row.icon
                    size: 18
                    color: row.glyphColor
                }
            }
            Text {
                objectName: "tagSidebarLabel"
                anchors.left: glyph.right
                anchors.leftMargin: 10
                anchors.right: countText.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: row.chosen || row.dropHighlight ? Font.DemiBold : Font.Normal
                color: row.labelColor
            }
            Text {
                id: countText
                objectName: "tagSidebarCount"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: row.count >= 0
                text: row.count >= 0 ? String(row.count) : ""
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: row.chosen ? Colors.withAlpha(row.accent, 0.7) : Theme.colorScheme.onSurfaceVariant
            }
        }
    }
}
