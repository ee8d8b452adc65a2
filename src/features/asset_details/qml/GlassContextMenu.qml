pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// A small menu on glass at a point of the window: rows of an icon and a label; picking one
// closes the menu and answers its id. `show(x, y, entries, picked)` with entries
// {id, label, icon, danger}. One glass menu is open at a time in the whole program.
Popup {
    id: menu

    property var entries: []
    property var picked: null

    function show(x, y, entries, picked) {
        menu.entries = entries
        menu.picked = picked
        const window = menu.parent ? menu.parent : null
        const at = window ? GlassMenuSlot.place(Qt.point(x, y), Qt.size(window.width, window.height), entries.length) : Qt.point(x, y)
        menu.x = at.x
        menu.y = at.y
        GlassMenuSlot.claim(menu)
        menu.open()
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalBarrier { color: "transparent" }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 6
    // Wide enough for its longest label; kept inside the window.
    width: Math.max(220, menu.widestLabel + 48)
    margins: 8
    readonly property real widestLabel: {
        let widest = 0
        for (const entry of menu.entries)
            widest = Math.max(widest, labelMetrics.advanceWidth(entry.label))
        return widest
    }
    FontMetrics {
        id: labelMetrics
        font.family: Typography.family
        font.pixelSize: 13
    }
    background: PointerMenuSurface {}
    onClosed: GlassMenuSlot.release(menu)

    contentItem: Column { // qmllint disable deferred-property-id
        id: rows
        Repeater {
            model: menu.entries
            delegate: Rectangle {
                id: entry
                required property var modelData
                objectName: "menuEntry_" + entry.modelData.id
                width: rows.width
                height: 32
                radius: 6
                color: entryHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    spacing: 10
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.icon
                        size: 16
                        color: entry.modelData.danger ? Colors.redAccent : Theme.colorScheme.onSurfaceVariant
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        font.family: Typography.family
                        font.pixelSize: 13
                        color: entry.modelData.danger ? Colors.redAccent : Theme.colorScheme.onSurface
                    }
                }
                HoverHandler { id: entryHover }
                TapHandler {
                    onTapped: {
                        const answer = menu.picked
                        const id = entry.modelData.id
                        menu.close()
                        if (answer)
                            answer(id)
                    }
                }
            }
        }
    }
}
