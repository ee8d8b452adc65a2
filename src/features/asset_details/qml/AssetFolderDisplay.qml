pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Localization
import Quonta.AssetDetails

// The Folders section: the asset's folders as chips and the add tile, which opens the folder
// picker next to the section.
Item {
    id: display

    required property AssetDetailsPanelState details
    // The pane's selection of several assets instead of its one asset.
    property bool batchMode: false
    readonly property var texts: Localization.current

    implicitHeight: Math.max(flow.implicitHeight, 24) + 8

    AssetFolderDisplayState {
        id: foldersState
        details: display.details
        batchMode: display.batchMode
    }

    Flow {
        id: flow
        objectName: "assetFoldersFlow"
        visible: foldersState.chips.length > 0 || foldersState.editable
        y: 4
        width: display.width
        spacing: 6
        Repeater {
            model: foldersState.chips
            delegate: FolderChip {
                required property var modelData
                folderId: modelData.id
                name: modelData.name
                path: modelData.path
                argb: modelData.color
                partial: modelData.partial
                removable: foldersState.editable
                onOpenRequested: foldersState.openFolder(modelData.id)
                onRemoveRequested: foldersState.removeFolder(modelData.id)
                onMenuRequested: (position) => foldersState.showChipMenu(modelData.id, position)
            }
        }
        AddTile {
            objectName: "addFolderTile"
            visible: foldersState.editable
            onTapped: {
                const at = display.mapToItem(null, 0, 0)
                const w = display.Window.window
                foldersState.openPopup(Qt.point(at.x, at.y), Qt.size(w ? w.width : 0, w ? w.height : 0))
            }
        }
    }
    Text {
        objectName: "assetFoldersEmpty"
        visible: !flow.visible
        y: 4
        text: display.texts.text(display.batchMode ? "foldersNoneAssignedBatch" : "foldersNoneAssigned")
        font.family: Typography.family
        font.pixelSize: 13
        font.italic: true
        color: Theme.colorScheme.onSurface
        opacity: 0.5
    }
}
