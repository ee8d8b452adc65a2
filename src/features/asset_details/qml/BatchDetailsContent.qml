pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Theme
import Quonta.Localization
import Quonta.AssetDetails

// Several assets selected: their pile of thumbnails, the header, the action row, then the
// sections in the user's order (properties, tags, folders, selection info) and the bulk
// actions. An add or a removal acts on every selected asset. A new selection starts at the top.
Flickable {
    id: batchView

    property AssetDetailsPanelState details: null
    property AppScope scope: null
    readonly property var texts: Localization.current

    contentWidth: width
    contentHeight: column.height
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    onDetailsChanged: if (batchView.details) batchView.details.setScrollOffset(0)
    onContentYChanged: if (batchView.details) batchView.details.setScrollOffset(contentY)
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    BatchPanelState {
        id: batchState
        details: batchView.details
    }

    Connections {
        target: batchView.details
        function onBatchCountChanged() { batchView.contentY = 0 }
    }

    Text {
        objectName: "batchNoSelection"
        anchors.centerIn: parent
        visible: batchState.count === 0
        text: batchView.texts.text("batchPanelNoSelection")
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.5)
        font.family: Typography.family
        font.pixelSize: 13
    }

    Column {
        id: column
        width: batchView.width
        visible: batchState.count > 0

        BatchThumbnailStack { batch: batchState }
        // Below the strip of the window's buttons when no picture stands under them.
        Item { width: 1; height: batchState.loadedCount > 0 ? 0 : 40 }
        BatchSelectionHeader {
            x: 12
            width: column.width - 24
            batch: batchState
        }
        BatchActionRow {
            x: 8
            width: column.width - 16
            batch: batchState
        }

        Repeater {
            model: batchState.sections
            delegate: Column {
                id: place
                required property string modelData
                width: column.width
                CollapsiblePanelSection {
                    objectName: "batchSection_" + place.modelData
                    x: 8
                    width: column.width - 16
                    scope: batchView.scope
                    sectionKey: place.modelData
                    accent: Theme.colorScheme.primary
                    title: place.modelData === "batch_tags" ? batchView.texts.text("detailsSectionTags")
                           : place.modelData === "batch_folders" ? batchView.texts.text("batchPanelFolders")
                           : place.modelData === "batch_properties" ? batchView.texts.text("batchPanelProperties")
                           : place.modelData === "batch_selection_info" ? batchView.texts.text("batchSelectionInfoSection")
                           : batchView.texts.text("batchBulkActionsSection")
                    // Only the section's own content is made (by file: Qt 6.4 refuses a bound
                    // inline component in a Loader).
                    Loader {
                        width: parent.width
                        Component.onCompleted: {
                            const key = place.modelData
                            if (key === "batch_tags" || key === "batch_folders")
                                setSource(Qt.resolvedUrl(key === "batch_tags" ? "AssetTagsDisplay.qml" : "AssetFolderDisplay.qml"),
                                          {details: batchView.details, batchMode: true})
                            else if (key === "batch_properties")
                                setSource(Qt.resolvedUrl("BatchPropertiesSection.qml"), {batch: batchState})
                            else if (key === "batch_selection_info")
                                setSource(Qt.resolvedUrl("GlassInfoCard.qml"), {rows: batchState.infoRows})
                            else
                                setSource(Qt.resolvedUrl("BatchBulkActions.qml"), {batch: batchState})
                        }
                    }
                }
                Item { width: 1; height: 8 }
            }
        }
        Item { width: 1; height: 32 }
    }
}
