import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The library menu at the pointer: the known libraries (switch to one, or forget it), then
// creating, opening and exporting. answered(id) with the picked id, answered(undefined) when
// dismissed. Libraries marked open are shown with a check and cannot be picked or forgotten.
Item {
    id: root

    property point position
    property string currentPath                 // empty: no current library
    property var libraries: []                  // [{ path, name, open }]

    signal answered(var result)
    property bool settled: false

    readonly property var texts: Localization.current

    function open() {
        settled = false
        menu.open()
    }

    function finish(result) {
        if (settled)
            return
        settled = true
        appMenu.close()
        menu.close()
        answered(result)
    }

    function widest(items) {
        let w = 0
        for (let i = 0; i < items.length; ++i)
            if (items[i].naturalWidth !== undefined)
                w = Math.max(w, items[i].naturalWidth)
        return w
    }

    // Lies over the router's overlay, so the menu's position is the window's.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    // Rows keep the name the menu's tests look for.
    component MenuRow: PointerMenuRow {
        objectName: "libraryMenuRow"
    }

    Popup {
        id: menu
        objectName: "libraryMenuPopup"
        x: root.position.x
        y: root.position.y
        margins: 8
        modal: true
        // Undimmed: the barrier is clear, but it still holds every click and key of the window.
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 6
        width: Math.min(360, Math.max(220, root.widest(rows.children) + leftPadding + rightPadding))
        onClosed: root.finish(undefined)
        background: PointerMenuSurface {}
        Overlay.modal: ModalBarrier {}

        // The menu measures its rows by id, so its small content is built at once, not deferred.
        contentItem: Column { // qmllint disable deferred-property-id
            id: rows

            Repeater {
                model: root.libraries
                MenuRow {
                    required property var modelData
                    itemId: "switch:" + modelData.path
                    label: modelData.name
                    checked: modelData.open
                    enabled: !modelData.open
                    forgetId: modelData.open ? "" : "forget:" + modelData.path
                    onPicked: (id) => root.finish(id)
                }
            }
            Item {
                visible: root.libraries.length > 0
                width: parent.width
                height: 9
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.1)
                }
            }
            MenuRow {
                itemId: "create_new"
                label: root.texts.text("libraryMenuCreateNew")
                onPicked: (id) => root.finish(id)
                onHoveredChanged: if (hovered) appMenu.close()
            }
            MenuRow {
                id: fromApp
                itemId: "create_from_app"
                label: root.texts.text("libraryMenuCreateFromApp")
                submenu: true
                onPicked: appMenu.open()
                onHoveredChanged: if (hovered) appMenu.open()
            }
            MenuRow {
                itemId: "open_existing"
                label: root.texts.text("libraryMenuOpenExisting")
                onPicked: (id) => root.finish(id)
                onHoveredChanged: if (hovered) appMenu.close()
            }
            MenuRow {
                itemId: "export_library_pack"
                label: root.texts.text("libraryMenuExportPack")
                enabled: root.currentPath !== ""
                onPicked: (id) => root.finish(id)
                onHoveredChanged: if (hovered) appMenu.close()
            }
        }
    }

    // "Create from Existing Library": the apps a library can be converted from. Beside its row,
    // on the right where the window has room, else on the left: never over the row itself
    // (the popup's margins would push it back over the row near the window's right edge).
    Popup {
        id: appMenu
        objectName: "libraryMenuAppPopup"
        parent: fromApp
        x: fromApp.width + 10
        y: -6
        onAboutToShow: {
            const rowLeft = fromApp.mapToItem(root, 0, 0).x
            const room = root.width - (rowLeft + fromApp.width + 10) - 8
            x = room >= width ? fromApp.width + 10 : -width - 10
        }
        margins: 8
        padding: 6
        width: Math.min(320, Math.max(200, eagleRow.naturalWidth + leftPadding + rightPadding))
        closePolicy: Popup.CloseOnEscape
        background: PointerMenuSurface {}
        // The menu measures its rows by id, so its small content is built at once, not deferred.
        contentItem: Column { // qmllint disable deferred-property-id
            MenuRow {
                id: eagleRow
                itemId: "create_eagle"
                label: root.texts.text("libraryMenuConvertEagle")
                onPicked: (id) => root.finish(id)
            }
        }
    }
}
