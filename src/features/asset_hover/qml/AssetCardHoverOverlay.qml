import QtQuick
import QtQuick.Window
import Quonta.AssetGrid
import Quonta.AssetHover

// A card's hover layer: the preview its asset's kind gets (a picture's magnifier, a video's or an
// animated picture's in-card player with a video's magnifier, a sound's magnifier), and nothing
// for other kinds or while a drag runs.
CardHoverLayer {
    id: cardLayer
    objectName: "assetCardHoverOverlay"

    property Item openContent: null

    anchors.fill: parent
    anyOverlayShowing: imageOverlay.open || videoOverlay.open || audioOverlay.open
    onHideRequested: {
        imageOverlay.hideFullOverlay()
        videoOverlay.hideFullOverlay()
        audioOverlay.hideFullOverlay()
    }

    HoverEntry {
        id: entry
        scope: cardLayer.scope
        asset: cardLayer.asset
    }

    HoverImageOverlayState {
        id: imageOverlay
        scope: cardLayer.scope
        asset: cardLayer.asset
        onOpenChanged: open ? cardLayer.showContent(imageContent, imageOverlay) : cardLayer.removeContent()
        onClosed: cardLayer.closed()
    }
    HoverVideoPreviewState {
        id: videoOverlay
        scope: cardLayer.scope
        asset: cardLayer.asset
        onOpenChanged: open ? cardLayer.showContent(videoContent, videoOverlay) : cardLayer.removeContent()
        onClosed: cardLayer.closed()
    }
    HoverAudioPreviewState {
        id: audioOverlay
        scope: cardLayer.scope
        asset: cardLayer.asset
        onOpenChanged: open ? cardLayer.showContent(audioContent, audioOverlay) : cardLayer.removeContent()
        onClosed: cardLayer.closed()
    }

    // The open overlay goes into the window's content, above everything, not into the card.
    function showContent(component: Component, overlay: HoverImageOverlayState) {
        const win = cardLayer.Window.window
        if (!win || !win.contentItem) {
            overlay.close()
            return
        }
        removeContent()
        cardLayer.openContent = component.createObject(win.contentItem, { overlay: overlay, actions: cardLayer.actions })
    }
    function removeContent() {
        if (cardLayer.openContent)
            cardLayer.openContent.destroy()
        cardLayer.openContent = null
    }
    Component.onDestruction: removeContent()

    Component {
        id: imageContent
        HoverImageOverlayContent {}
    }
    Component {
        id: videoContent
        HoverVideoOverlayContent {}
    }
    Component {
        id: audioContent
        HoverAudioOverlayContent {}
    }

    Loader {
        anchors.fill: parent
        active: entry.kind === HoverEntry.Image
        sourceComponent: MagnifierButton {
            overlay: imageOverlay // qmllint disable unqualified
            buttonWidth: cardLayer.buttonWidth >= 0 ? cardLayer.buttonWidth : cardLayer.width // qmllint disable unqualified
            backdrop: cardLayer.backdrop // qmllint disable unqualified
        }
    }
    Loader {
        anchors.fill: parent
        active: entry.kind === HoverEntry.Video
        sourceComponent: VideoMagnifierButton {
            overlay: videoOverlay // qmllint disable unqualified
            actions: cardLayer.actions // qmllint disable unqualified
            buttonWidth: cardLayer.buttonWidth >= 0 ? cardLayer.buttonWidth : cardLayer.width // qmllint disable unqualified
            suppressHoverPlayback: cardLayer.suppressHoverPlayback // qmllint disable unqualified
            backdrop: cardLayer.backdrop // qmllint disable unqualified
        }
    }
    Loader {
        anchors.fill: parent
        active: entry.kind === HoverEntry.Audio
        sourceComponent: AudioMagnifierButton {
            overlay: audioOverlay // qmllint disable unqualified
            buttonWidth: cardLayer.buttonWidth >= 0 ? cardLayer.buttonWidth : cardLayer.width // qmllint disable unqualified
            backdrop: cardLayer.backdrop // qmllint disable unqualified
        }
    }
}
