pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Quonta.Widgets

// The one view of an asset's picture. Its sources, their order, decode sizes and fallbacks are
// decided by `sources` (C++); this file only draws what they say. The owner sets the window's
// scope and the asset on `sources`.
Item {
    id: root
    property alias sources: chain
    property alias previewSize: chain.previewSize
    property alias allowOriginal: chain.allowOriginal
    property alias sourceOverride: chain.sourceOverride
    property alias cacheWidth: chain.cacheWidth
    property alias cacheHeight: chain.cacheHeight
    property int fillMode: Image.PreserveAspectCrop
    property real borderRadius: -1
    property color placeholderColor: "transparent"
    property bool smooth: true
    property bool mipmap: false

    implicitHeight: 200

    AssetThumbnailSources {
        id: chain
        boxWidth: root.width
        boxHeight: root.height
        fitContain: root.fillMode === Image.PreserveAspectFit
        devicePixelRatio: Screen.devicePixelRatio
    }

    Rectangle {
        id: corners
        anchors.fill: parent
        radius: root.borderRadius
        visible: false
    }
    Item {
        id: content
        anchors.fill: parent
        // The software scene graph runs no shaders: there the corners stay square. Only a
        // picture (or a region or an audio tile) needs the mask; the loading box and the
        // fallback tile round their own corners, so a first page of cards still decoding or
        // without pictures needs no layer per card.
        layer.enabled: root.borderRadius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
                       && (chain.mode === AssetThumbnailSources.Region || chain.mode === AssetThumbnailSources.Audio
                           || (chain.mode === AssetThumbnailSources.Picture && picture.status === Image.Ready && !content.rounds))
        layer.effect: OpacityMask { maskSource: corners }
        // A picture that covers the box is drawn with its corners rounded by the picture item
        // itself: a mask is a layer per thumbnail, which a board or grid of hundreds draws every
        // frame.
        readonly property bool rounds: root.borderRadius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
                                       && (root.fillMode === Image.PreserveAspectCrop || root.fillMode === Image.Stretch)
        readonly property int pictureStatus: content.rounds ? rounded.status : picture.status

        Image {
            id: picture
            anchors.fill: parent
            visible: chain.mode === AssetThumbnailSources.Picture && status === Image.Ready
            source: chain.mode === AssetThumbnailSources.Picture && !content.rounds ? chain.source : ""
            sourceSize: chain.decodeSize
            asynchronous: true
            // The process's decoded-image cache holds the pictures; Qt Quick's own would hold a
            // second copy outside its budget.
            cache: false
            fillMode: root.fillMode
            smooth: root.smooth
            mipmap: root.mipmap
            onStatusChanged: if (status === Image.Error) chain.sourceFailed()
        }
        RoundedPicture {
            id: rounded
            objectName: "assetThumbnailPicture"
            anchors.fill: parent
            visible: chain.mode === AssetThumbnailSources.Picture && status === RoundedPicture.Ready
            source: chain.mode === AssetThumbnailSources.Picture && content.rounds ? chain.source : ""
            sourceSize: chain.decodeSize
            radius: root.borderRadius
            fillMode: root.fillMode
            smooth: root.smooth
            mipmap: root.mipmap
            onStatusChanged: if (status === RoundedPicture.Error) chain.sourceFailed()
        }
        ThumbnailLoadingPlaceholder {
            anchors.fill: parent
            visible: chain.mode === AssetThumbnailSources.Picture && content.pictureStatus === Image.Loading
            fill: root.placeholderColor
            // As round as the mask made it when the mask was on while loading.
            radius: root.borderRadius > 0 ? Math.max(8, root.borderRadius) : 8
        }
        // The tile of every other mode, made only while that mode lasts: a grid makes a
        // thumbnail per card, and most cards never need one. (Qt 6.4 refuses bound inline
        // components in a Loader, hence files and bindings set on load.)
        Loader {
            id: tile
            anchors.fill: parent
            // Inactive without a file: a loader made with an empty source still tries to load
            // it and warns about the empty URL, once for every card of a grid.
            active: tile.file !== ""
            source: tile.file
            readonly property string file: {
                switch (chain.mode) {
                case AssetThumbnailSources.Fallback: return "AssetThumbnailFallback.qml"
                case AssetThumbnailSources.Audio: return "AudioThumbnailPlaceholder.qml"
                case AssetThumbnailSources.DerivedLoading: return "ThumbnailBusyIndicator.qml"
                case AssetThumbnailSources.DerivedHidden: return "MaterialIcon.qml"
                // A region is cut from another asset's thumbnail: the same view, one level down.
                case AssetThumbnailSources.Region: return "RegionThumbnail.qml"
                }
                return ""
            }
            onLoaded: {
                switch (chain.mode) {
                case AssetThumbnailSources.Fallback:
                    item.icon = Qt.binding(() => chain.fallbackIcon)
                    item.iconSize = Qt.binding(() => chain.fallbackIconSize)
                    item.start = Qt.binding(() => chain.fallbackStart)
                    item.end = Qt.binding(() => chain.fallbackEnd)
                    item.borderRadius = Qt.binding(() => root.borderRadius >= 0 ? root.borderRadius : 12)
                    break
                case AssetThumbnailSources.Audio:
                    item.pair = Qt.binding(() => chain.audioPair)
                    item.extension = Qt.binding(() => chain.extension)
                    break
                case AssetThumbnailSources.DerivedHidden:
                    item.name = "hide_image"
                    item.outlined = true
                    item.color = Qt.rgba(1, 1, 1, 0.55)
                    break
                case AssetThumbnailSources.Region:
                    item.geometry = chain.region
                    item.sources = chain.regionSource
                    break
                }
            }
        }
    }
}
