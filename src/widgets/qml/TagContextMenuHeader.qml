pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The band above a tag's menu rows: its picture, its name (and star), a dot in its colour with
// its asset count, its description in at most two lines and a chip per parent tag.
Item {
    id: header
    // {tagId, name, starred, color, countText, description, parentNames, coverAssetId, scope}.
    property var tag: null
    readonly property bool hasDescription: header.tag !== null && header.tag.description !== ""
    readonly property bool hasParents: header.tag !== null && header.tag.parentNames.length > 0
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property bool hasColor: header.tag !== null && header.tag.color !== ""
    readonly property color tagColor: header.hasColor ? header.tag.color : Theme.colorScheme.primary

    // 72 for the first line, as the menu's height estimate counts it.
    implicitHeight: visible ? content.implicitHeight + 28 : 0
    height: implicitHeight

    Column {
        id: content
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8

        Item {
            width: parent.width
            height: 44

            Rectangle {
                id: box
                objectName: "tagMenuHeaderPicture"
                width: 44
                height: 44
                radius: 8
                clip: true
                color: Qt.rgba(header.ink.r, header.ink.g, header.ink.b, 0.08)
                readonly property int status: lookup.status

                CoverAssetPicture {
                    id: lookup
                    scope: header.tag ? header.tag.scope : null
                    assetId: header.tag ? header.tag.coverAssetId : ""
                    thumbnail: picture.sources
                }
                // No cover asset: the tag icon on a square tinted in the tag's colour.
                Rectangle {
                    anchors.fill: parent
                    visible: lookup.status === CoverAssetPicture.None
                    color: Colors.withAlpha(header.tagColor, header.hasColor ? 0.18 : 0.14)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "local_offer"
                        size: 22
                        color: header.tagColor
                    }
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: lookup.status === CoverAssetPicture.Loading || lookup.status === CoverAssetPicture.Missing
                    name: "local_offer"
                    outlined: true
                    size: 22
                    color: Theme.current.secondaryTextColor
                }
                AssetThumbnail {
                    id: picture
                    anchors.fill: parent
                    visible: lookup.status === CoverAssetPicture.Picture
                    previewSize: "small"
                    allowOriginal: true
                    fillMode: Image.PreserveAspectCrop
                    borderRadius: 8
                }
            }

            Column {
                anchors.left: box.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Row {
                    width: parent.width
                    spacing: 4
                    Text {
                        objectName: "tagMenuHeaderName"
                        width: Math.min(implicitWidth, parent.width - (star.visible ? star.width + parent.spacing : 0))
                        text: header.tag ? header.tag.name : ""
                        elide: Text.ElideRight
                        color: Theme.current.primaryTextColor
                        font.family: Typography.family
                        font.pixelSize: 13
                        font.weight: 600
                    }
                    MaterialIcon {
                        id: star
                        objectName: "tagMenuHeaderStar"
                        visible: header.tag !== null && header.tag.starred
                        anchors.verticalCenter: parent.verticalCenter
                        name: "star"
                        size: 14
                        color: Colors.amber
                    }
                }
                Row {
                    spacing: 6
                    Rectangle {
                        objectName: "tagMenuHeaderColor"
                        visible: header.hasColor
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: header.tagColor
                    }
                    Text {
                        objectName: "tagMenuHeaderCount"
                        text: header.tag ? header.tag.countText : ""
                        color: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: 11
                    }
                }
            }
        }

        Text {
            objectName: "tagMenuHeaderDescription"
            visible: header.hasDescription
            width: parent.width
            text: header.tag ? header.tag.description : ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.current.secondaryTextColor
            font.family: Typography.family
            font.pixelSize: 12
        }

        Flow {
            objectName: "tagMenuHeaderParents"
            visible: header.hasParents
            width: parent.width
            spacing: 4
            Repeater {
                model: header.tag ? header.tag.parentNames : []
                delegate: Rectangle {
                    id: pill
                    required property string modelData
                    objectName: "tagMenuHeaderParent"
                    width: Math.min(pillText.implicitWidth + 14, content.width)
                    height: 20
                    radius: 10
                    color: Qt.rgba(header.ink.r, header.ink.g, header.ink.b, 0.08)
                    Text {
                        id: pillText
                        objectName: "tagMenuHeaderParentName"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, pill.width - 14)
                        text: pill.modelData
                        elide: Text.ElideRight
                        color: Theme.current.primaryTextColor
                        font.family: Typography.family
                        font.pixelSize: 11
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        x: 12
        width: parent.width - 24
        height: 1
        color: Qt.rgba(header.ink.r, header.ink.g, header.ink.b, 0.12)
    }
}
