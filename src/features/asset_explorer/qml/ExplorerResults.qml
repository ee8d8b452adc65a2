pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetExplorer

// The three views as chips with the chosen one's help, then its tiles page by page (or why
// there are none), the truncation note and Load more.
Item {
    id: results
    objectName: "explorerResults"

    property AssetExplorerState state: null
    signal menuRequested(string assetId, point position)
    readonly property var texts: Localization.current
    function text(key: string): string { return texts.select("assetExplorer", key) }

    Column {
        id: top
        x: 16
        y: 16
        width: results.width - 32
        spacing: 10
        Row {
            spacing: 8
            Repeater {
                model: [
                    { view: "children", label: results.text("explorerViewChildren") },
                    { view: "family", label: results.text("explorerViewFamily") },
                    { view: "related", label: results.text("explorerViewRelated") }
                ]
                delegate: QuontaButton {
                    id: chip
                    required property var modelData
                    objectName: "explorerView_" + modelData.view
                    variant: results.state && results.state.view === chip.modelData.view ? QuontaButton.Variant.Primary : QuontaButton.Variant.Secondary
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 6
                    bottomPadding: 6
                    label: chip.modelData.label
                    action: () => results.state.changeView(chip.modelData.view)
                    activeFocusOnTab: true
                }
            }
        }
        Text {
            width: top.width
            wrapMode: Text.Wrap
            text: results.text(results.state && results.state.view === "family" ? "explorerViewFamilyHelp"
                               : results.state && results.state.view === "related" ? "explorerViewRelatedHelp" : "explorerViewChildrenHelp")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
    }

    Item {
        id: content
        x: 16
        y: top.y + top.height + 12
        width: results.width - 32
        height: results.height - y - footer.height - 16

        QuontaBusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: results.state !== null && results.state.loading
            running: visible
        }
        ExplorerStatus {
            anchors.fill: parent
            visible: results.state !== null && !results.state.loading && results.state.failed
            message: results.text("explorerLoadFailed")
            retryLabel: results.text("explorerRetry")
            retryAction: () => results.state.retry()
        }
        ExplorerStatus {
            objectName: "explorerEmpty"
            anchors.fill: parent
            visible: results.state !== null && !results.state.loading && !results.state.failed && results.state.tiles.length === 0
            message: results.text("explorerEmptyView")
        }
        GridView {
            id: grid
            objectName: "explorerGrid"
            readonly property int columns: results.state ? results.state.gridColumns(content.width, results.state.tiles.length) : 1
            anchors.fill: parent
            visible: results.state !== null && !results.state.loading && !results.state.failed && results.state.tiles.length > 0
            clip: true
            cellWidth: Math.floor(width / columns)
            cellHeight: (results.height < 320 ? 190 : 230) + 12
            model: results.state ? results.state.tiles : []
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                id: cell
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight
                ExplorerResultTile {
                    width: cell.width - 12
                    height: cell.height - 12
                    state: results.state
                    tileData: cell.modelData
                    onMenuRequested: (id, position) => results.menuRequested(id, position)
                }
            }
        }
    }

    Column {
        id: footer
        x: 16
        y: results.height - height - 16
        width: results.width - 32
        spacing: 8
        Text {
            visible: results.state !== null && results.state.truncated
            text: results.text("explorerTruncated")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            width: footer.width
            horizontalAlignment: Text.AlignHCenter
            visible: results.state !== null && results.state.pageFailed
            text: results.text("explorerLoadFailed")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Colors.danger
        }
        QuontaButton {
            objectName: "explorerLoadMore"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: results.state !== null && results.state.hasMore
            variant: QuontaButton.Variant.Secondary
            label: results.text(results.state && results.state.pageFailed ? "explorerRetry" : "explorerLoadMore")
            child: results.state && results.state.loadingMore ? moreSpinner : null
            action: results.state && !results.state.loading && !results.state.loadingMore ? () => results.state.loadMore() : null
            activeFocusOnTab: true
            QuontaBusyIndicator {
                id: moreSpinner
                width: 18
                height: 18
                visible: results.state !== null && results.state.loadingMore
                running: visible
            }
        }
    }
}
