import QtQuick
import Quonta.AnimatedWebp
import Quonta.AnimatedPictures

// Plays one animated picture: a GIF through its GIF player, a WebP through WebpAnimation (the
// stored thumbnail shows until the first frame), anything else (APNG included, which shows its
// first frame) through AnimatedImage. Each view gets a source only for its own kind, so the
// others stay empty. The owner sets the asset on `state` from C++, or an explicit `source`;
// controls elsewhere reach it through the playback scope.
Item {
    id: root
    property alias state: playerState
    property alias scope: playerState.scope
    property alias source: playerState.source
    property alias playbackScopeId: playerState.playbackScopeId
    property int fit: BoxFit.Contain

    readonly property bool isGif: playerState.kind === AnimatedRasterPlayerState.Gif
    readonly property bool isWebp: playerState.kind === AnimatedRasterPlayerState.Webp
    readonly property bool isOther: playerState.kind === AnimatedRasterPlayerState.Other

    AnimatedRasterPlayerState {
        id: playerState
    }

    GifFrameView {
        anchors.fill: parent
        visible: root.isGif
        player: root.isGif ? playerState.gifPlayer : null
        fit: root.fit
    }

    Image {
        anchors.fill: parent
        visible: root.isWebp && !playerState.webpUpdateSeen
        source: root.isWebp ? playerState.thumbnailUrl : ""
        fillMode: root.fit === BoxFit.Cover ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        asynchronous: true
        cache: false
    }
    WebpAnimation {
        anchors.fill: parent
        visible: root.isWebp
        source: root.isWebp ? playerState.url : ""
        fit: root.fit
        onControllerCreated: controller => playerState.setWebpController(controller)
    }

    AnimatedImage {
        anchors.fill: parent
        visible: root.isOther
        source: root.isOther ? playerState.url : ""
        fillMode: root.fit === BoxFit.Cover ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        asynchronous: true
        cache: false
    }
}
