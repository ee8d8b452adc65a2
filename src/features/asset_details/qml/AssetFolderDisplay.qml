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
        visible: foldersState.chipRows.count > 0 || foldersState.editable
        y: 4
        width: display.width
        spacing: 6
        // Rows that change in place: another asset's folders refill the chips already made.
        Repeater {
            model: foldersState.chipRows
            delegate: FolderChip {
                id: chipDelegate
                required property var entry
                required property int index
                // Kept while a shorter list leaves it unused.
                visible: index < foldersState.chipRows.count
                folderId: entry.id
                name: entry.name
                path: entry.path
                argb: entry.color
                partial: entry.partial
                removable: foldersState.editable
                onOpenRequested: foldersState.openFolder(chipDelegate.folderId)
                onRemoveRequested: foldersState.removeFolder(chipDelegate.folderId)
                onMenuRequested: (position) => foldersState.showChipMenu(chipDelegate.folderId, position)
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
