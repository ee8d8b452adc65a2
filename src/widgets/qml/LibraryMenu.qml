import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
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
    // Whether the engine can write a library pack; the row is hidden until it can.
    property bool offerExport: false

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

    // The surface of the menu and of its submenu.
    component MenuSurface: Item {
        readonly property var scheme: Theme.colorScheme
        BoxShadow {
            color: Colors.shade(0.3)
            blur: 16
            offsetY: 6
            radius: 8
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: parent.scheme.surface
            border.width: 1
            border.color: Qt.rgba(parent.scheme.onSurface.r, parent.scheme.onSurface.g, parent.scheme.onSurface.b, 0.12)
        }
    }

    // One line of the menu: an optional check, the label, and a trailing forget action or the
    // submenu's arrow.
    component MenuRow: Rectangle {
        id: row
        objectName: "libraryMenuRow"

        property string itemId
        property string label
        property bool checked: false
        property string forgetId              // empty: no forget action
        property bool submenu: false
        readonly property bool hovered: area.containsMouse || forgetButton.hovered
        readonly property color textColor: Theme.current.primaryTextColor
        readonly property real naturalWidth: 10 + (checked ? 26 : 0) + labelText.implicitWidth + 16
                                             + (forgetId !== "" ? 28 : 0) + (submenu ? 20 : 0)
        signal picked(string id)

        width: parent ? parent.width : 0
        height: 36
        radius: 6
        color: {
            if (!enabled || !hovered)
                return "transparent"
            const c = Theme.tokens.selectionColor
            return Qt.rgba(c.r, c.g, c.b, 0.15)
        }

        Shape {
            visible: row.checked
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: Colors.success
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 2.5; startY: 8.5
                PathLine { x: 6.5; y: 12.5 }
                PathLine { x: 13.5; y: 4 }
            }
        }
        Text {
            id: labelText
            x: row.checked ? 36 : 10
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - x - 10 - (row.forgetId !== "" ? 28 : 0) - (row.submenu ? 20 : 0)
            text: row.label
            elide: Text.ElideRight
            color: row.textColor
            opacity: row.enabled ? 1 : 0.45
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
        }
        Shape {
            visible: row.submenu
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: row.textColor
                strokeWidth: 1.6
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: 3; startY: 1
                PathLine { x: 7; y: 5 }
                PathLine { x: 3; y: 9 }
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.picked(row.itemId)
        }
        Rectangle {
            id: forgetButton
            objectName: "libraryMenuForget"
            readonly property string itemId: row.forgetId
            readonly property bool hovered: forgetMouse.containsMouse
            visible: row.forgetId !== ""
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 12
            color: hovered ? Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.12) : "transparent"
            Shape {
                anchors.centerIn: parent
                width: 10
                height: 10
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeColor: Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, forgetButton.hovered ? 1 : 0.6)
                    strokeWidth: 1.6
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    startX: 1; startY: 1
                    PathLine { x: 9; y: 9 }
                    PathMove { x: 9; y: 1 }
                    PathLine { x: 1; y: 9 }
                }
            }
            MouseArea {
                id: forgetMouse
                anchors.fill: parent
                hoverEnabled: true
                enabled: forgetButton.visible
                cursorShape: Qt.PointingHandCursor
                onClicked: row.picked(row.forgetId)
            }
        }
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
        background: MenuSurface {}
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
                visible: root.offerExport
                height: visible ? 36 : 0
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
        background: MenuSurface {}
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
