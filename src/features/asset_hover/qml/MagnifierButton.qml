import QtQuick
import Quonta.AssetHover

// The card's hover layer for a picture, a video or a sound: the trigger in the corner, which opens and lets go of
// the overlay through its state.
Item {
    id: button
    objectName: "magnifierButton"

    property HoverImageOverlayState overlay: null
    property real buttonWidth: width
    property real bottomOffset: 0
    property Item backdrop: null
    property string iconName: "zoom_in"

    anchors.fill: parent

    MagnifierTrigger {
        buttonWidth: button.buttonWidth
        bottomOffset: button.bottomOffset
        backdrop: button.backdrop
        iconName: button.iconName
        onEntered: (windowPosition) => {
            if (!button.overlay)
                return
            const corner = button.mapToItem(null, 0, 0)
            button.overlay.cardOffset = Qt.point(corner.x, corner.y)
            button.overlay.cardSize = Qt.size(button.width, button.height)
            button.overlay.showFullOverlay(windowPosition)
        }
        onExited: if (button.overlay) button.overlay.hideFullOverlay()
    }
}
