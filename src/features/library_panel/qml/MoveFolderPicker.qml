pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.LibraryPanel
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Where a folder goes: every other folder as an indented list with a search, and the top level.
// answered(folder id | "__root__") on a choice, answered(undefined) when closed without one.
Popup {
    id: dialog

    property MoveFolderPickerModel picker: null
    signal answered(var result)
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: 320
    height: Math.min(420, content.implicitHeight)
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: {
        settled = false
        search.forceActiveFocus()
    }

    component Tile: QuontaHoverable {
        id: tile
        property string label
        property string glyph
        property int depth: 0
        signal chosen()
        width: parent ? parent.width : 0
        height: 16 + Math.max(16, tileLabel.implicitHeight)
        hoverColor: Colors.withAlpha(Theme.colorScheme.surfaceContainerHighest, 0.5)
        tapAction: () => tile.chosen()
        Item {
        width: tile.width
        height: tile.height
        MaterialIcon {
            id: tileIcon
            x: 12 + 16 * tile.depth
            anchors.verticalCenter: parent.verticalCenter
            name: tile.glyph
            outlined: true
            size: 16
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            id: tileLabel
            anchors.left: tileIcon.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 13
            color: Theme.colorScheme.onSurface
        }
        }
    }

    // The picker reaches its fields by id, so its small content is built at once.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        id: content
        implicitWidth: 320
        implicitHeight: header.height + searchRow.height + 2 + listArea.implicitHeight + 1 + rootTile.height
        blurSigma: 6
        showAmbientGlow: true

        Column {
            anchors.fill: parent
            Item {
                id: header
                width: parent.width
                height: 44
                Text {
                    objectName: "movePickerTitle"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 60
                    text: dialog.texts.text("movePickerTitle").replace("{name}", dialog.picker ? dialog.picker.folderName : "")
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: 600
                    color: dialog.scheme.onSurface
                }
                QuontaHoverable {
                    objectName: "movePickerClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    borderRadius: 13
                    tapAction: () => dialog.finish(undefined)
                    Item {
                        width: 26
                        height: 26
                        MaterialIcon { anchors.centerIn: parent; name: "close"; size: 18; color: dialog.scheme.onSurfaceVariant }
                    }
                }
            }
            Item {
                id: searchRow
                width: parent.width
                height: 40
                MaterialIcon {
                    id: searchIcon
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 18
                    color: dialog.scheme.onSurfaceVariant
                }
                TextField {
                    id: search
                    objectName: "movePickerSearch"
                    anchors.left: searchIcon.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    background: null
                    padding: 0
                    placeholderText: dialog.texts.text("folderSearchHint")
                    placeholderTextColor: Colors.withAlpha(dialog.scheme.onSurface, 0.4)
                    font.family: Typography.family
                    font.pixelSize: 13
                    color: dialog.scheme.onSurface
                    onTextEdited: if (dialog.picker) dialog.picker.setSearch(text)
                }
            }
            Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.5) }
            Item {
                id: listArea
                width: parent.width
                implicitHeight: dialog.picker && dialog.picker.status === "data" && destinations.count > 0
                                ? Math.min(destinations.contentHeight, 300) : 80
                height: dialog.height - header.height - searchRow.height - 2 - rootTile.height
                QuontaBusyIndicator {
                    anchors.centerIn: parent
                    running: visible
                    visible: !dialog.picker || dialog.picker.status === "loading"
                }
                Text {
                    anchors.centerIn: parent
                    visible: dialog.picker !== null && dialog.picker.status === "error"
                    text: dialog.texts.text("libraryPanelError").replace("{error}", dialog.picker ? dialog.picker.error : "")
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: dialog.scheme.error
                }
                Text {
                    objectName: "movePickerEmpty"
                    anchors.centerIn: parent
                    visible: dialog.picker !== null && dialog.picker.status === "data" && destinations.count === 0
                    text: dialog.texts.text("movePickerEmpty")
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: dialog.scheme.onSurfaceVariant
                }
                ListView {
                    id: destinations
                    objectName: "movePickerList"
                    anchors.fill: parent
                    clip: true
                    visible: dialog.picker !== null && dialog.picker.status === "data"
                    model: dialog.picker ? dialog.picker.destinations : null
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: Item {
                        id: entry
                        required property string folderId
                        required property string name
                        required property int depth
                        width: ListView.view ? ListView.view.width : 0
                        height: tile.height
                        Tile {
                            id: tile
                            objectName: "movePickerTile"
                            width: entry.width
                            label: entry.name
                            glyph: "folder"
                            depth: entry.depth
                            onChosen: dialog.finish(entry.folderId)
                        }
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.5) }
            Tile {
                id: rootTile
                objectName: "movePickerRoot"
                label: dialog.texts.text("movePickerRoot")
                glyph: "home"
                onChosen: dialog.finish("__root__")
            }
        }
    }
}
