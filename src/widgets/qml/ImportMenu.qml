import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The import menu at the pointer: files, a whole folder, a pack, a manifest, or another
// application's library. answered(id) with the picked id ("files", "folder", "qimport",
// "quontapack", "import_eagle"), answered(undefined) when dismissed.
Item {
    id: root

    property point position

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
        menu.close()
        answered(result)
    }

    // Lies over the router's overlay, so the menu's position is the window's.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    Popup {
        id: menu
        objectName: "importMenuPopup"
        x: root.position.x
        y: root.position.y
        margins: 8
        modal: true
        // Undimmed: the barrier is clear, but it still holds every click and key of the window.
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 6
        width: Math.min(360, Math.max(220, Math.max(filesRow.naturalWidth, folderRow.naturalWidth, qimportRow.naturalWidth, packRow.naturalWidth,
                                                    fromAppRow.naturalWidth) + leftPadding + rightPadding))
        onClosed: root.finish(undefined)
        background: PointerMenuSurface {}
        Overlay.modal: ModalBarrier {}

        // The menu measures its rows by id, so its small content is built at once, not deferred.
        contentItem: Column { // qmllint disable deferred-property-id
            PointerMenuRow {
                id: filesRow
                objectName: "importMenuFiles"
                itemId: "files"
                label: root.texts.text("importMenuFiles")
                onPicked: (id) => root.finish(id)
                onHoveredChanged: if (hovered) appMenu.close()
            }
            PointerMenuRow {
                id: folderRow
                objectName: "importMenuFolder"
                itemId: "folder"
                label: root.texts.text("importMenuFolder")
                onPicked: (id) => root.finish(id)
                onHoveredChanged: if (hovered) appMenu.close()
            }
            Rectangle {
                width: parent.width
                height: 9
                color: "transparent"
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    height: 1
                    color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.12)
                }
            }
            PointerMenuRow {
                id: qimportRow
                objectName: "importMenuQimport"
                itemId: "qimport"
                label: root.texts.text("onboardingQimportSource")
                onPicked: (id) => root.finish(id)
                onHoveredChanged: if (hovered) appMenu.close()
            }
            PointerMenuRow {
                id: packRow
                objectName: "importMenuPack"
                itemId: "quontapack"
                label: root.texts.text("importMenuPack")
                onPicked: (id) => root.finish(id)
                onHoveredChanged: if (hovered) appMenu.close()
            }
            // another application's library
            Rectangle {
                width: parent.width
                height: 9
                color: "transparent"
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    height: 1
                    color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.12)
                }
            }
            PointerMenuRow {
                id: fromAppRow
                objectName: "importMenuFromApp"
                itemId: "import_from_app"
                label: root.texts.text("importMenuFromApp")
                submenu: true
                onPicked: appMenu.open()
                onHoveredChanged: if (hovered) appMenu.open()
            }
        }
    }

    // The applications a library can be converted from, beside their row: on the right where
    // the window has room, else on the left.
    Popup {
        id: appMenu
        objectName: "importMenuAppPopup"
        parent: fromAppRow
        x: fromAppRow.width + 10
        y: -6
        onAboutToShow: {
            const rowLeft = fromAppRow.mapToItem(root, 0, 0).x
            const room = root.width - (rowLeft + fromAppRow.width + 10) - 8
            x = room >= width ? fromAppRow.width + 10 : -width - 10
        }
        margins: 8
        padding: 6
        width: Math.min(320, Math.max(200, eagleRow.naturalWidth + leftPadding + rightPadding))
        closePolicy: Popup.CloseOnEscape
        background: PointerMenuSurface {}
        // The menu measures its rows by id, so its small content is built at once, not deferred.
        contentItem: Column { // qmllint disable deferred-property-id
            PointerMenuRow {
                id: eagleRow
                objectName: "importMenuEagle"
                itemId: "import_eagle"
                label: root.texts.text("libraryMenuConvertEagle")
                onPicked: (id) => root.finish(id)
            }
        }
    }
}
