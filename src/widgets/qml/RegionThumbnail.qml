import QtQuick
import Quonta.Widgets

// One region of an asset's picture as a picture of its own: fitted and centred, the whole picture
// drawn enlarged behind the region's outline, everything outside it cut away.
Item {
    id: root
    // The layout (set by the owner with the asset's size and the region).
    property RegionThumbnailGeometry geometry
    // The source asset's pictures: original first, then its large preview and smaller ones.
    property AssetThumbnailSources sources

    clip: true

    Binding {
        target: root.geometry
        property: "available"
        value: Qt.size(root.width, root.height)
        when: root.geometry !== null
    }

    MaterialIcon {
        anchors.centerIn: parent
        visible: root.geometry !== null && root.geometry.missingDimensions
        name: "hide_image"
        outlined: true
        color: Qt.rgba(1, 1, 1, 0.55)
    }

    Item {
        id: region
        visible: root.geometry !== null && root.geometry.shown
        x: root.geometry ? root.geometry.region.x : 0
        y: root.geometry ? root.geometry.region.y : 0
        width: root.geometry ? root.geometry.region.width : 0
        height: root.geometry ? root.geometry.region.height : 0

        Image {
            id: picture
            x: root.geometry ? root.geometry.picture.x : 0
            y: root.geometry ? root.geometry.picture.y : 0
            width: root.geometry ? root.geometry.picture.width : 0
            height: root.geometry ? root.geometry.picture.height : 0
            visible: false
            source: root.sources && root.sources.mode === AssetThumbnailSources.Picture ? root.sources.source : ""
            // Decoded at full size, so that a small region of a large picture stays sharp.
            asynchronous: true
            cache: false
            fillMode: Image.Stretch
            smooth: true
            onStatusChanged: if (status === Image.Error && root.sources) root.sources.sourceFailed()
        }
        RegionClip {
            anchors.fill: parent
            source: picture
            pictureRect: Qt.rect(picture.x, picture.y, picture.width, picture.height)
            outline: root.geometry ? root.geometry.clip : []
        }
    }
}
