import QtQuick
import Quonta.DragDrop
import Quonta.Theme
import Quonta.Widgets

// One row of the library sidebar: icon, name and count, lit when it is what the grid shows.
// The Trash row also takes the application's own asset drags and moves them to the trash.
Item {
    id: row
    property string iconName
    property string label
    property int count: -1
    property bool selected: false
    property real iconSize: 16
    property bool acceptsAssetDrops: false
    property var tapAction: null
    property var dropAction: null // called with the drag's text
    // A secondary click: the row's menu at a point in window coordinates; unset, none.
    property var menuAction: null

    readonly property color accent: Theme.current.accentColor
    readonly property bool dragOver: drop.dragOver

    height: 28

    // Only this window's own asset drags: plain text from other programs is refused.
    DroppableFolderWrapper {
        id: drop
        anchors.fill: parent
        enabled: row.acceptsAssetDrops
        acceptsExternal: false
        onAssetsDropped: ids => {
            if (row.dropAction)
                row.dropAction("asset_ids:" + ids.join(","))
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 4
        color: row.dragOver ? Colors.withAlpha(Colors.danger, 0.1) : "transparent"
        border.width: row.dragOver ? 2 : 0
        border.color: Colors.withAlpha(Colors.danger, 0.3)
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    QuontaHoverable {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        borderRadius: 6
        isSelected: row.selected
        tapAction: () => { if (row.tapAction) row.tapAction() }
        secondaryTapAction: row.menuAction ? (point => row.menuAction(row.mapToItem(null, point.localX + 4, point.localY))) : null

        Item {
            width: row.width - 8
            height: row.height
            MaterialIcon {
                id: glyph
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: row.iconSize
                name: row.iconName
                size: row.iconSize
                color: row.selected ? row.accent : Theme.colorScheme.onSurfaceVariant
            }
            Text {
                id: name
                objectName: "rowLabel"
                anchors.left: glyph.right
                anchors.leftMargin: 8
                anchors.right: countText.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: 12
                font.weight: row.selected ? 600 : 400
                color: row.selected ? row.accent : Theme.current.primaryTextColor
            }
            Text {
                id: countText
                objectName: "rowCount"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: row.count >= 0
                text: row.count >= 0 ? String(row.count) : ""
                font.family: Typography.family
                font.pixelSize: 11
                font.weight: row.selected ? 600 : 400
                color: row.selected ? row.accent : Theme.colorScheme.onSurfaceVariant
            }
        }
    }
}
