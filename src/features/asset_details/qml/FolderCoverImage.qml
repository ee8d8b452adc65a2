import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets

// The folder's cover picture at the top of its details: a tinted box with a spinner while the
// asset is looked up, then its thumbnail cropped to the box with a soft shadow; nothing when the
// asset is gone or could not be read.
Item {
    id: root

    property AppScope scope: null
    property string assetId
    readonly property bool shown: cover.status === CoverAssetPicture.Loading || cover.status === CoverAssetPicture.Picture

    height: shown ? 160 : 0
    visible: shown

    CoverAssetPicture {
        id: cover
        scope: root.scope
        assetId: root.assetId
        thumbnail: picture.sources
    }

    Rectangle {
        objectName: "folderCoverLoading"
        anchors.fill: parent
        radius: 16
        visible: cover.status === CoverAssetPicture.Loading
        color: Colors.withAlpha(Theme.colorScheme.surfaceContainerHighest, 0.3)
        QuontaBusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: parent.visible }
    }
    BoxShadow {
        visible: picture.visible
        color: Qt.rgba(0, 0, 0, 0.2)
        blur: 10
        offsetY: 4
        radius: 16
    }
    AssetThumbnail {
        id: picture
        objectName: "folderCoverPicture"
        anchors.fill: parent
        visible: cover.status === CoverAssetPicture.Picture
        previewSize: "small"
        fillMode: Image.PreserveAspectCrop
        borderRadius: 16
    }
}
