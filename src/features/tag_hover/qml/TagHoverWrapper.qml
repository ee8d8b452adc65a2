pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.TagHover

// Put inside a tag's view and filling it: while the view reports the pointer over it, the tag's
// hover card opens after the settings' delay, and closes once the pointer left both the tag and
// the card for a moment. Nothing happens with hover cards off or for a tag without assets.
Item {
    id: wrapper

    property AppScope scope: null
    property string tagId
    // The tag's stored asset count, as its view shows it.
    property int storedCount: 0
    // The pointer is over the tag's view (the view's own hover state, so its clicks stay its own).
    property bool hovered: false
    readonly property bool cardOpen: controller.open
    property Item card: null

    anchors.fill: parent

    TagHoverController {
        id: controller
        scope: wrapper.scope
        storedCount: wrapper.storedCount
        onOpenChanged: open ? wrapper.openCard() : wrapper.closeCard()
    }
    onHoveredChanged: hovered ? controller.triggerEntered() : controller.triggerExited()
    // Made while the pointer is already over the tag.
    Component.onCompleted: if (hovered) controller.triggerEntered()

    function openCard() {
        const win = wrapper.Window.window
        if (!win || !win.contentItem) {
            controller.close()
            return
        }
        const at = wrapper.mapToItem(null, 0, 0)
        const trigger = Qt.rect(at.x, at.y, wrapper.width, wrapper.height)
        const size = Qt.size(win.width, win.height)
        card = overlay.createObject(win.contentItem, {
            placement: controller.place(trigger, size),
            trigger: trigger,
            windowSize: size,
            controller: controller
        })
    }
    function closeCard() {
        if (card)
            card.destroy()
        card = null
    }
    Component.onDestruction: {
        controller.close()
        closeCard()
    }

    Component {
        id: overlay
        AnimatedHoverCardOverlay {
            scope: wrapper.scope
            tagId: wrapper.tagId
            fallbackCount: wrapper.storedCount
            onPointerEntered: controller.cardEntered()
            onPointerExited: controller.cardExited()
        }
    }
}
