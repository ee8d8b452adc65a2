import QtQuick
import Quonta.AnimatedPictures
import Quonta.AnimatedWebp
import Quonta.AssetHover

// An animated picture's player in the magnified box, under the overlay's playback scope. A file
// of its own, like the card's: Qt 6.4 makes no bound inline component in a Loader of a layer that
// is itself loaded.
AnimatedRasterPlayer {
    objectName: "hoverVideoAnimated"

    property HoverVideoPreviewState overlay: null
    property HoverVideoPlayback playback: null

    scope: overlay ? overlay.scope : null
    source: playback ? playback.animatedSource : ""
    playbackScopeId: overlay ? overlay.animatedScopeId : ""
    fit: BoxFit.Contain
    onPlaybackChanged: if (playback) playback.bindAnimated(state)
}
