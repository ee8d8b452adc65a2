import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The selection's heart, stars and export button on one line; its reactions and storage badge
// below.
Column {
    id: row

    required property BatchPanelState batch
    readonly property var texts: Localization.current

    width: parent ? parent.width : 0
    spacing: 6

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        BatchFavoriteButton { batch: row.batch }
        BatchStarRating {
            anchors.verticalCenter: parent.verticalCenter
            batch: row.batch
        }
        QuontaTooltip {
            id: exportButton
            objectName: "batchExport"
            message: row.texts.text("batchExportOptions")
            width: 30
            height: 30
            Rectangle {
                anchors.fill: parent
                radius: 15
                color: Colors.withAlpha(Theme.colorScheme.onSurface, exportHover.hovered ? 0.08 : 0)
            }
            MaterialIcon {
                anchors.centerIn: parent
                name: "download"
                size: 17
                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.7)
            }
            HoverHandler { id: exportHover; cursorShape: Qt.PointingHandCursor }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: {
                    const corner = exportButton.mapToItem(null, 0, exportButton.height)
                    exportMenu.show(corner.x, corner.y,
                                    [{ id: "export_disk", label: row.texts.text("batchExportToDisk"), icon: "folder_copy" },
                                     { id: "export_pack", label: row.texts.text("batchExportAsPack"), icon: "inventory_2" }],
                                    (id) => {
                                        if (id === "export_disk")
                                            row.batch.exportToDisk()
                                        else if (id === "export_pack")
                                            row.batch.exportPack()
                                    })
                }
            }
        }
    }
    GlassContextMenu { id: exportMenu }
    BatchReactionButton { batch: row.batch }
    BatchSelectionStorageBadge {
        anchors.horizontalCenter: parent.horizontalCenter
        batch: row.batch
    }
    Item { width: 1; height: 6 }
}
