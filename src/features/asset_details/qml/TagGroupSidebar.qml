pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme

// The tag popup's column of groups: all tags, each group, the tags in no group, with counts;
// the selected row shows a dot instead of its count.
Rectangle {
    id: column

    property var rows: []
    property string title
    signal picked(string groupId)
    readonly property var scheme: Theme.colorScheme

    color: Colors.withAlpha(scheme.surfaceContainer, 0.5)
    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Colors.withAlpha(column.scheme.outlineVariant, 0.2) }

    Text {
        id: heading
        x: 12
        y: 12
        text: column.title
        font.family: Typography.family
        font.pixelSize: 12
        font.bold: true
        color: column.scheme.onSurfaceVariant
    }
    ListView {
        anchors.fill: parent
        anchors.topMargin: heading.height + 24
        clip: true
        model: column.rows
        delegate: Rectangle {
            id: item
            required property var modelData
            objectName: "tagGroupRow_" + (modelData.id === "" ? "all" : modelData.id)
            width: column.width - 1
            height: 30
            color: item.modelData.selected ? Colors.withAlpha(column.scheme.primary, hover.hovered ? 0.15 : 0.1)
                 : hover.hovered ? Colors.withAlpha(column.scheme.surfaceContainerHighest, Theme.isDark ? 0.5 : 0.1) : "transparent"
            Text {
                x: 12
                width: item.width - 44
                anchors.verticalCenter: parent.verticalCenter
                text: item.modelData.label
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: 12
                font.weight: item.modelData.selected ? Font.DemiBold : Font.Normal
                color: item.modelData.selected ? column.scheme.primary : column.scheme.onSurface
            }
            Rectangle {
                visible: item.modelData.selected
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 4; height: 4; radius: 2
                color: column.scheme.primary
            }
            Text {
                visible: !item.modelData.selected
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: item.modelData.count
                font.family: Typography.family
                font.pixelSize: 11
                color: column.scheme.outline
            }
            HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: column.picked(item.modelData.id) }
        }
    }
}
