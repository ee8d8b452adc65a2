import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets

// The one popup form of the filter bar's menus and pickers: opened under the kind button that
// was clicked (its corners mapped into the window's overlay), kept inside the window, over a
// clear barrier that closes it on a click outside or Escape. The picker is made from `picker`
// when the popup opens and destroyed when it closes, so its controller lives while it shows.
Popup {
    id: popup

    property Item anchorItem: null
    property real popupWidth: 280
    property Component picker: null
    property Item current: null

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 0
    width: popupWidth
    height: current ? current.height : 48
    Overlay.modal: ModalBarrier { color: "transparent" }
    background: Item {}
    contentItem: Item { id: holder } // qmllint disable deferred-property-id
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: QuontaMotion.durationOf(120) } }

    function openAt(item: Item) {
        anchorItem = item
        if (picker && !current)
            current = picker.createObject(holder) as Item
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
    onClosed: {
        if (current) {
            // A value dialog applies an edit still waiting for its pause before it goes.
            const flush = current["flush"]
            if (typeof flush === "function")
                flush.call(current)
            current.destroy()
            current = null
        }
    }
}
