pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Localization
import Quonta.AssetDetails
import Quonta.ContextMenu
import Quonta.TagHover

// The Tags section: the asset's tags as chips, each removable while the asset can be edited,
// and the add tile, which opens the tag popup at the section's top-left corner.
Item {
    id: display

    required property AssetDetailsPanelState details
    // The pane's selection of several assets instead of its one asset.
    property bool batchMode: false
    readonly property var texts: Localization.current

    implicitHeight: Math.max(flow.implicitHeight, 24) + 8

    AssetTagsDisplayState {
        id: tagsState
        details: display.details
        batchMode: display.batchMode
    }
    TagMenus {
        id: tagMenus
        scope: display.details.scope
        dialogs: display.details.dialogs
    }

    // The section's own menu: a secondary click beside the chips while the tags can be edited
    // (a click on a chip is the chip's).
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: tagsState.editable
        onTapped: (point) => {
            const inFlow = display.mapToItem(flow, point.position.x, point.position.y)
            if (flow.childAt(inFlow.x, inFlow.y) !== null)
                return
            tagMenus.showTagSectionMenu(display.details.assetId, point.scenePosition)
        }
    }
    Flow {
        id: flow
        objectName: "assetTagsFlow"
        visible: tagsState.chipRows.count > 0 || tagsState.editable
        y: 4
        width: display.width
        spacing: 6
        // Rows that change in place: another asset's tags refill the chips already made.
        Repeater {
            model: tagsState.chipRows
            delegate: TagChip {
                id: chipDelegate
                required property var entry
                required property int index
                // Kept while a shorter list leaves it unused.
                visible: index < tagsState.chipRows.count
                tagId: entry.id
                name: entry.name
                starred: entry.starred
                mixed: entry.partial
                mixedSuffix: display.texts.text("tagChipMixed")
                solid: tagsState.solid
                removable: tagsState.editable
                maxWidth: display.width
                tagColor: tagsState.tagColor(entry.color, Theme.colorScheme.primary, Theme.colorScheme.secondary, Theme.colorScheme.error)
                onRemoveRequested: tagsState.removeTag(chipDelegate.tagId)
                // One asset's chip also offers its removal and the asset's copy, paste and clear.
                onMenuRequested: (position) => display.details.assetId.length > 0
                                               ? tagMenus.showAssetTagMenu(chipDelegate.tagId, display.details.assetId, position)
                                               : tagMenus.showTagMenu(chipDelegate.tagId, position)
                TagHoverWrapper {
                    scope: display.details.scope
                    tagId: chipDelegate.tagId
                    storedCount: chipDelegate.entry.assetCount
                    hovered: chipDelegate.hovered
                }
            }
        }
        AddTile {
            objectName: "addTagTile"
            visible: tagsState.editable
            onTapped: {
                const at = display.mapToItem(null, 0, 0)
                const w = display.Window.window
                tagsState.openPopup(Qt.point(at.x, at.y), Qt.size(w ? w.width : 0, w ? w.height : 0))
            }
        }
    }
    Text {
        objectName: "assetTagsEmpty"
        visible: !flow.visible
        y: 4
        text: display.texts.text(display.batchMode ? "tagsNoCommon" : "tagsNoneAssigned")
        font.family: Typography.family
        font.pixelSize: 13
        font.italic: true
        color: Theme.colorScheme.onSurface
        opacity: 0.5
    }
}
