import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets

// The one popup form of the filter bar's menus and pickers: opened under the kind button that
// was clicked (its corners mapped into the window's overlay), kept inside the window, over a
// clear barrier that closes it on a click outside or Escape. The picker inside exists only while
// the popup is open, so its controller starts fresh at every opening.
Popup {
    id: popup

    property Item anchorItem: null
    property real popupWidth: 280
    property Component picker: null

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 0
    width: popupWidth
    Overlay.modal: ModalBarrier { color: "transparent" }
    background: Item {}
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: QuontaMotion.durationOf(120) } }

    function openAt(item: Item) {
        anchorItem = item
        open()
        place()
    }
    function place() {
        if (!anchorItem || !parent)
            return
        const corner = anchorItem.mapToItem(parent, 0, anchorItem.height + 4)
        x = Math.max(8, Math.min(corner.x, parent.width - width - 8))
        y = Math.max(8, Math.min(corner.y, parent.height - height - 8))
    }
    onHeightChanged: place()

    contentItem: Loader {
        id: loader
        active: popup.visible
        sourceComponent: popup.picker
    }
}
