pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.CenterControl

// The cover picture of a tag: a small ring while its representative asset is looked up, then
// that asset's thumbnail; a tinted placeholder with a label icon when it has none or the picture
// cannot be shown.
Item {
    id: root

    property AppScope scope: null
    property string tagId
    property string tagName
    property string coverAssetId
    property string colorText
    property var groupIds: []
    // The size the picture is drawn at, for the placeholder icon.
    property real sizeHint: 200
    property string previewSize: "small"
    property int fillMode: Image.PreserveAspectCrop
    // Rounds the top corners only: the picture tops a card whose text follows below it.
    property real topRadius: 0
    readonly property int status: cover.status

    TagCoverSource {
        id: cover
        scope: root.scope
        tagId: root.tagId
        tagName: root.tagName
        coverAssetId: root.coverAssetId
        colorText: root.colorText
        groupIds: root.groupIds
        // The picture follows the same scope; the asset found is handed to it.
        thumbnail: picture.sources
    }

    ProgressRing {
        objectName: "tagCoverLoading"
        anchors.centerIn: parent
        visible: cover.status === TagCoverSource.Loading
        size: 20
        stroke: 2
    }

    // Drawn taller than the box and cut at its bottom, so only the top corners are round.
    Item {
        anchors.fill: parent
        clip: root.topRadius > 0

        AssetThumbnail {
            id: picture
            objectName: "tagCoverPicture"
            width: parent.width
            height: parent.height + root.topRadius
            visible: cover.status === TagCoverSource.Picture
            previewSize: root.previewSize
            allowOriginal: true
            fillMode: root.fillMode
            borderRadius: root.topRadius > 0 ? root.topRadius : -1
        }

        Rectangle {
            objectName: "tagCoverPlaceholder"
            width: parent.width
            height: parent.height + root.topRadius
            radius: root.topRadius
            visible: cover.status === TagCoverSource.Placeholder
            color: cover.hasTagColor ? Colors.withAlpha(cover.tagColor, 0.15)
                                     : Colors.withAlpha(Theme.colorScheme.surfaceContainerHighest, 0.4)
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                y: (root.height - height) / 2
                name: "label"
                size: Math.max(24, Math.min(48, root.sizeHint / 4))
                color: cover.hasTagColor ? Colors.withAlpha(cover.tagColor, 0.7)
                                         : Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.4)
            }
        }
    }
}
