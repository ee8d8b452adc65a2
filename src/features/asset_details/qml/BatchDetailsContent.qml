pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Theme
import Quonta.Localization
import Quonta.AssetDetails

// Several assets selected: the tags and the folders they share, in the user's order of
// sections; an add or a removal acts on every selected asset. A new selection starts at the top.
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

    Connections {
        target: batchView.details
        function onBatchCountChanged() { batchView.contentY = 0 }
    }

    Column {
        id: column
        width: batchView.width
        // Below the strip of the window's buttons over the panel's top, as the folder details;
        // the sections scroll under it.
        topPadding: 48

        Repeater {
            model: batchView.details ? batchView.details.batchSections : []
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
                                                            : batchView.texts.text("detailsSectionFolders")
                    // Only the section's own display is made (by file: Qt 6.4 refuses a bound
                    // inline component in a Loader).
                    Loader {
                        width: parent.width
                        Component.onCompleted: setSource(Qt.resolvedUrl(place.modelData === "batch_tags" ? "AssetTagsDisplay.qml"
                                                                                                       : "AssetFolderDisplay.qml"),
                                                         {details: batchView.details, batchMode: true})
                    }
                }
                Item { width: 1; height: 8 }
            }
        }
        Item { width: 1; height: 32 }
    }
}
