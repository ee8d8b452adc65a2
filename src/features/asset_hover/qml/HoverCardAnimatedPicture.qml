import QtQuick
import Quonta.AnimatedPictures
import Quonta.AnimatedWebp
import Quonta.AssetHover

// An animated picture card's in-card player, under the card's playback scope. A file of its own:
// Qt 6.4 makes no bound inline component in a Loader of a layer that is itself loaded.
AnimatedRasterPlayer {
    objectName: "videoMagnifierAnimated"

    property VideoMagnifierButtonState cardState: null

    scope: cardState ? cardState.scope : null
    source: cardState ? cardState.animatedSource : ""
    playbackScopeId: cardState ? cardState.animatedScopeId : ""
    fit: BoxFit.Cover
    onCardStateChanged: if (cardState) cardState.bindAnimated(state)
}
