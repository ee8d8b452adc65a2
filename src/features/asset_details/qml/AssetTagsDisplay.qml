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
        visible: tagsState.chips.length > 0 || tagsState.editable
        y: 4
        width: display.width
        spacing: 6
        Repeater {
            model: tagsState.chips
            delegate: TagChip {
                id: chipDelegate
                required property var modelData
                tagId: modelData.id
                name: modelData.name
                starred: modelData.starred
                mixed: modelData.partial
                mixedSuffix: display.texts.text("tagChipMixed")
                solid: tagsState.solid
                removable: tagsState.editable
                maxWidth: display.width
                tagColor: tagsState.tagColor(modelData.color, Theme.colorScheme.primary, Theme.colorScheme.secondary, Theme.colorScheme.error)
                onRemoveRequested: tagsState.removeTag(modelData.id)
                // One asset's chip also offers its removal and the asset's copy, paste and clear.
                onMenuRequested: (position) => display.details.assetId.length > 0
                                               ? tagMenus.showAssetTagMenu(modelData.id, display.details.assetId, position)
                                               : tagMenus.showTagMenu(modelData.id, position)
                TagHoverWrapper {
                    scope: display.details.scope
                    tagId: chipDelegate.tagId
                    storedCount: chipDelegate.modelData.assetCount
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
