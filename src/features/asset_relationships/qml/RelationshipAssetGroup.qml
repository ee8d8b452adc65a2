pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetRelationships

// One side of a link in the workspace: its heading ("Selected versions (3)"), an outlined box
// when empty, and each asset with its picture and name (tall pictures for a large group).
Column {
    id: groupView

    property relationshipAssetGroup group
    property RelationshipPickerState state: null
    readonly property int count: group.assetIds.length

    spacing: 8

    Text {
        width: groupView.width
        text: groupView.group.title
        elide: Text.ElideRight
        color: Theme.current.primaryTextColor
        font.family: Typography.family
        font.pixelSize: Typography.small
        font.weight: Font.Medium
    }
    Rectangle {
        visible: groupView.count === 0
        width: groupView.width
        height: emptyLine.implicitHeight + 20
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.8)
        Text {
            id: emptyLine
            x: 10
            y: 10
            width: parent.width - 20
            wrapMode: Text.Wrap
            text: groupView.group.emptyText
            color: Theme.current.secondaryTextColor
            font.family: Typography.family
            font.pixelSize: Typography.small
        }
    }
    Repeater {
        model: groupView.count
        delegate: Item {
            id: entry
            required property int index
            readonly property string assetId: groupView.group.assetIds[index]
            readonly property string name: groupView.group.names[index]
            readonly property string fileName: groupView.group.fileNames[index]
            readonly property real side: groupView.count === 1 ? 56 : 44
            width: groupView.width
            height: groupView.group.large ? 112 + 6 + names.implicitHeight : Math.max(side, names.implicitHeight)

            AssetThumbnail {
                id: picture
                width: groupView.group.large ? entry.width : entry.side
                height: groupView.group.large ? 112 : entry.side
                previewSize: "small"
                borderRadius: 6
                fillMode: groupView.group.large ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                Component.onCompleted: if (groupView.state) groupView.state.showThumbnail(picture.sources, entry.assetId)
            }
            QuontaTooltip {
                x: groupView.group.large ? 0 : picture.width + 10
                y: groupView.group.large ? picture.height + 6 : Math.max(0, (entry.height - names.implicitHeight) / 2)
                width: groupView.group.large ? entry.width : entry.width - picture.width - 10
                height: names.implicitHeight
                message: entry.fileName !== "" ? entry.name + "\n" + entry.fileName : entry.name
                Column {
                    id: names
                    width: parent.width
                    Text {
                        width: names.width
                        text: entry.name
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: Theme.current.primaryTextColor
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                    }
                    Text {
                        visible: entry.fileName !== ""
                        width: names.width
                        text: entry.fileName
                        elide: Text.ElideRight
                        color: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                    }
                }
            }
        }
    }
}
