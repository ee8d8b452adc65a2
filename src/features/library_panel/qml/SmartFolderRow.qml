import QtQuick
import Quonta.Icons
import Quonta.Theme
import Quonta.Widgets

// A row of the pinned and smart folder sections: indented by its depth, the icon (through the
// icon resolver, which keeps custom icons inside the icon folder), the name, the count and the
// pin mark; lit while it is what the grid shows.
Item {
    id: row
    property int depth: 0
    property string iconId
    property string fallbackIcon: "material:folder_special"
    property string iconColor
    property string label
    property int count: -1
    property bool selected: false
    property bool pinned: false
    property real iconSize: 16
    property var tapAction: null

    readonly property color accent: Theme.current.accentColor
    height: 28

    QuontaHoverable {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        borderRadius: 6
        isSelected: row.selected
        tapAction: () => { if (row.tapAction) row.tapAction() }

        Item {
            width: row.width - 8
            height: row.height
            QuontaIcon {
                id: glyph
                x: row.depth * 16 + 8
                anchors.verticalCenter: parent.verticalCenter
                size: row.iconSize
                iconId: row.iconId !== "" ? row.iconId : row.fallbackIcon
                color: row.selected ? row.accent : row.iconColor !== "" ? row.iconColor : Theme.colorScheme.onSurfaceVariant
            }
            Text {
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
                anchors.right: pin.visible ? pin.left : parent.right
                anchors.rightMargin: pin.visible ? 4 : 8
                anchors.verticalCenter: parent.verticalCenter
                visible: row.count >= 0
                text: row.count >= 0 ? String(row.count) : ""
                font.family: Typography.family
                font.pixelSize: 10
                color: Theme.colorScheme.onSurfaceVariant
            }
            MaterialIcon {
                id: pin
                objectName: "pinMark"
                visible: row.pinned
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "push_pin"
                size: row.iconSize - 1
                color: row.selected ? row.accent : Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.8)
            }
        }
    }
}
