pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.CenterControl
import Quonta.TagHover

// What a tag's hover card shows: its cover over a blurred copy of itself, then its name and
// asset count, its Super Tags, description, parents and custom properties.
GlassModalContainer {
    id: root

    property AppScope scope: null
    property string tagId
    property int fallbackCount: 0
    readonly property var scheme: Theme.colorScheme
    readonly property color blockFill: Colors.withAlpha(scheme.surfaceContainerHighest, 0.1)

    width: 360
    implicitHeight: column.implicitHeight
    borderRadius: 20
    blurSigma: 6
    showAmbientGlow: true

    TagHoverDetails {
        id: details
        scope: root.scope
        tagId: root.tagId
        fallbackCount: root.fallbackCount
    }
    FontLoader { id: outfit; source: "qrc:/quonta/asset_grid/fonts/outfit-latin-600-normal.woff" }

    component InfoChip: Rectangle {
        id: chip
        required property string text
        implicitWidth: label.implicitWidth + 16
        implicitHeight: label.implicitHeight + 4
        radius: 4
        color: Colors.withAlpha(root.scheme.secondary, 0.1)
        border.width: 1
        border.color: Colors.withAlpha(root.scheme.secondary, 0.2)
        Text {
            id: label
            anchors.centerIn: parent
            text: chip.text
            font.family: Typography.family
            font.pointSize: 11
            color: root.scheme.onSurfaceVariant
        }
    }

    Flickable {
        width: 360
        height: root.height
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: 360

            Item {
                id: picture
                objectName: "tagHoverPicture"
                width: 360
                height: 220
                // Round at the top, square at the bottom, like the card's own top corners.
                Rectangle { anchors.fill: parent; radius: 20; color: root.blockFill }
                Rectangle { y: 20; width: parent.width; height: parent.height - 20; color: root.blockFill }
                TagCoverImage {
                    id: backCover
                    anchors.fill: parent
                    visible: false
                    scope: root.scope
                    tagId: root.tagId
                    tagName: details.name
                    coverAssetId: details.coverAssetId
                    colorText: details.colorText
                    groupIds: details.groupIds
                    sizeHint: 400
                    previewSize: "medium"
                    fillMode: Image.PreserveAspectCrop
                    topRadius: 20
                }
                Effects.FastBlur {
                    anchors.fill: parent
                    source: backCover
                    radius: 48
                    opacity: 0.6
                }
                // A video first asset plays on the shared hover player; any other shows its cover.
                TagHoverVideo {
                    anchors.fill: parent
                    anchors.margins: 8
                    visible: details.videoSource.length > 0
                    scope: root.scope
                    source: details.videoSource
                    volume: details.videoVolume
                    aspect: details.videoAspect
                }
                TagCoverImage {
                    visible: details.videoSource.length === 0
                    anchors.fill: parent
                    anchors.margins: 8
                    scope: root.scope
                    tagId: root.tagId
                    tagName: details.name
                    coverAssetId: details.coverAssetId
                    colorText: details.colorText
                    groupIds: details.groupIds
                    sizeHint: 800
                    previewSize: "medium"
                    fillMode: Image.PreserveAspectFit
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.2) }
                    }
                }
                MaterialIcon {
                    visible: details.starred
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 8
                    name: "star"
                    size: 24
                    color: "#FFC107"
                }
            }

            Column {
                x: 16
                width: 360 - 32
                topPadding: 16
                bottomPadding: 16

                Row {
                    width: parent.width
                    spacing: 0
                    Text {
                        objectName: "tagHoverName"
                        width: parent.width - count.implicitWidth - 4 - 14
                        text: details.name
                        elide: Text.ElideRight
                        font.family: outfit.name
                        font.pointSize: 20
                        font.weight: Font.DemiBold
                        color: root.scheme.onSurface
                    }
                    Text {
                        id: count
                        objectName: "tagHoverCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(details.assetCount)
                        font.family: Typography.family
                        font.pointSize: 14
                        font.weight: Font.Bold
                        color: root.scheme.primary
                    }
                    Item { width: 4; height: 1 }
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "grid_view"
                        size: 14
                        color: root.scheme.primary
                    }
                }
                Item { visible: groups.visible; width: 1; height: 4 }
                Row {
                    id: groups
                    visible: details.groupNames.length > 0
                    width: parent.width
                    spacing: 4
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        outlined: true
                        name: "folder"
                        size: 14
                        color: root.scheme.secondary
                    }
                    Text {
                        objectName: "tagHoverGroups"
                        width: parent.width - 18
                        text: details.groupNames
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Typography.family
                        font.pointSize: 12
                        font.weight: Font.Medium
                        color: root.scheme.secondary
                    }
                }
                Item { visible: description.visible; width: 1; height: 12 }
                Text {
                    id: description
                    objectName: "tagHoverDescription"
                    visible: details.description.length > 0
                    width: parent.width
                    text: details.description
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pointSize: 13
                    color: Colors.withAlpha(root.scheme.onSurface, 0.7)
                }
                Item { visible: parents.visible; width: 1; height: 12 }
                Column {
                    id: parents
                    visible: details.parentNames.length > 0
                    width: parent.width
                    spacing: 4
                    // The same word in both languages.
                    Text {
                        text: "Parents"
                        font.family: Typography.family
                        font.pointSize: 11
                        font.weight: Font.Bold
                        font.letterSpacing: 1.1
                        color: root.scheme.onSurface
                    }
                    Flow {
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: details.parentNames
                            delegate: InfoChip {
                                required property string modelData
                                text: modelData
                            }
                        }
                    }
                }
                Item { visible: properties.visible; width: 1; height: 12 }
                Column {
                    id: properties
                    visible: details.properties.count > 0
                    width: parent.width
                    spacing: 0
                    // The same words in both languages.
                    Text {
                        text: "Custom Properties"
                        bottomPadding: 6
                        font.family: Typography.family
                        font.pointSize: 11
                        font.weight: Font.Bold
                        font.letterSpacing: 1.1
                        color: root.scheme.onSurface
                    }
                    Repeater {
                        model: details.properties
                        delegate: Text {
                            required property string name
                            required property string value
                            width: properties.width
                            bottomPadding: 2
                            text: name + ": " + value
                            elide: Text.ElideRight
                            font.family: Typography.family
                            font.pointSize: 12
                            font.italic: true
                            color: root.scheme.onSurface
                        }
                    }
                }
            }
        }
    }
}
