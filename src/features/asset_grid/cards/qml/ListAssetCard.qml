import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// One asset as a row of the list layout: a small picture, the file name, the dimensions, the
// extension tag, the size and the date added, in the columns the list header names.
Item {
    id: row

    property AppScope scope: null
    property cardAsset asset
    property real rowHeight: 56
    property bool isSelected: false

    readonly property var scheme: Theme.colorScheme
    readonly property color quiet: scheme.onSurfaceVariant

    implicitHeight: rowHeight
    height: rowHeight

    Rectangle {
        anchors.fill: parent
        color: row.isSelected ? Colors.withAlpha(row.scheme.primary, 0.3)
                              : "transparent"
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Colors.withAlpha(row.scheme.outlineVariant, 0.2)
    }

    AssetCardModel {
        id: model
        scope: row.scope
        asset: row.asset
        thumbnail: picture.sources
    }

    Row {
        anchors.fill: parent

        // The picture cell: 120 wide between two gaps of 8.
        Item {
            width: ListColumnPlan.picture
            height: row.rowHeight
            Item {
                id: pictureBox
                anchors.centerIn: parent
                readonly property real cellHeight: Math.max(0, row.rowHeight - 8)
                readonly property real ratio: row.asset.listPictureRatio
                width: Math.min(120, cellHeight * ratio)
                height: width / ratio
                clip: true
                // Planned for the whole cell, whatever the picture's own shape.
                ThumbnailRenditionPlan {
                    id: plan
                    scope: row.scope
                    boxWidth: 120
                    boxHeight: pictureBox.cellHeight
                    devicePixelRatio: Screen.devicePixelRatio
                }
                AssetThumbnail {
                    id: picture
                    objectName: "listAssetCardPicture"
                    anchors.fill: parent
                    borderRadius: 4
                    previewSize: plan.rendition.previewSize
                    cacheWidth: plan.rendition.decodeWidth
                    cacheHeight: plan.rendition.decodeHeight
                    mipmap: plan.rendition.mipmap
                }
            }
        }
        Text {
            objectName: "listAssetCardName"
            width: ListColumnPlan.nameWidth(row.width)
            height: row.rowHeight
            leftPadding: 8
            rightPadding: 8
            verticalAlignment: Text.AlignVCenter
            text: row.asset.fileName
            color: row.scheme.onSurface
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "listAssetCardDimensions"
            width: ListColumnPlan.dimensions
            height: row.rowHeight
            leftPadding: 8
            rightPadding: 8
            verticalAlignment: Text.AlignVCenter
            text: row.asset.listDimensions
            color: row.quiet
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Item {
            width: ListColumnPlan.extension
            height: row.rowHeight
            Rectangle {
                objectName: "listAssetCardExtension"
                visible: tag.text !== ""
                anchors.centerIn: parent
                width: tag.implicitWidth + 12
                height: tag.implicitHeight + 4
                radius: 4
                color: row.scheme.surfaceContainerHighest
                Text {
                    id: tag
                    anchors.centerIn: parent
                    text: row.asset.listExtension
                    color: row.scheme.onSurface
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }
        Text {
            objectName: "listAssetCardSize"
            width: ListColumnPlan.size
            height: row.rowHeight
            leftPadding: 8
            rightPadding: 8
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: row.asset.listSize
            color: row.quiet
            font.pixelSize: 12
        }
        Text {
            objectName: "listAssetCardDate"
            width: ListColumnPlan.dateAdded
            height: row.rowHeight
            leftPadding: 8
            rightPadding: 8
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: row.asset.listDateAdded
            color: row.quiet
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
