import QtQuick
import QtQuick.Window
import Quonta.AssetGrid
import Quonta.AssetHover

// A card's hover layer: the preview its asset's kind gets (a picture's magnifier), and nothing
// for other kinds or while a drag runs. Video and sound get the empty layer until their
// previews exist.
CardHoverLayer {
    id: cardLayer
    objectName: "assetCardHoverOverlay"

    property Item openContent: null

    anchors.fill: parent
    anyOverlayShowing: imageOverlay.open
    onHideRequested: imageOverlay.hideFullOverlay()

    HoverEntry {
        id: entry
        scope: cardLayer.scope
        asset: cardLayer.asset
    }

    HoverImageOverlayState {
        id: imageOverlay
        scope: cardLayer.scope
        asset: cardLayer.asset
        onOpenChanged: open ? cardLayer.showContent() : cardLayer.removeContent()
        onClosed: cardLayer.closed()
    }

    function showContent() {
        const win = cardLayer.Window.window
        if (!win || !win.contentItem) {
            imageOverlay.close()
            return
        }
        cardLayer.openContent = contentComponent.createObject(win.contentItem, { overlay: imageOverlay, actions: cardLayer.actions })
    }
    function removeContent() {
        if (cardLayer.openContent)
            cardLayer.openContent.destroy()
        cardLayer.openContent = null
    }
    Component.onDestruction: removeContent()

    Component {
        id: contentComponent
        HoverImageOverlayContent {}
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
}
