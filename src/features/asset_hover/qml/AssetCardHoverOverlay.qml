import QtQuick
import QtQuick.Window
import Quonta.AssetGrid
import Quonta.AssetHover

// A card's hover layer: the preview its asset's kind gets (a picture's or a video's magnifier),
// and nothing for other kinds or while a drag runs. Sounds and animated pictures get the empty
// layer until their previews exist.
CardHoverLayer {
    id: cardLayer
    objectName: "assetCardHoverOverlay"

    property Item openContent: null

    anchors.fill: parent
    anyOverlayShowing: imageOverlay.open || videoOverlay.open
    onHideRequested: {
        imageOverlay.hideFullOverlay()
        videoOverlay.hideFullOverlay()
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
        active: entry.kind === HoverEntry.Video && videoOverlay.playable
        sourceComponent: MagnifierButton {
            objectName: "videoMagnifierButton"
            overlay: videoOverlay // qmllint disable unqualified
            buttonWidth: cardLayer.buttonWidth >= 0 ? cardLayer.buttonWidth : cardLayer.width // qmllint disable unqualified
            backdrop: cardLayer.backdrop // qmllint disable unqualified
        }
    }
}
