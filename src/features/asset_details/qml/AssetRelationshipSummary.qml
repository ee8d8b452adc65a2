pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// "Linked assets": the asset's relationships counted by kind, with up to three of the assets
// at their other ends. Nothing while the asset has none.
Rectangle {
    id: box

    property AppScope scope: null
    property string assetId
    readonly property bool shown: summary.shown
    readonly property var texts: Localization.current

    RelationshipSummaryState {
        id: summary
        scope: box.scope
        assetId: box.assetId
    }

    height: shown ? column.height + 19 : 0
    radius: 6
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.025)
    border.width: 0.7
    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.075)

    Column {
        id: column
        x: 10
        y: 9
        width: box.width - 20
        spacing: 8
        Text {
            width: column.width
            text: box.texts.text("detailsLinkedAssets")
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 11
            font.bold: true
            color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.72)
        }
        Flow {
            width: column.width
            spacing: 6
            Repeater {
                model: [
                    { label: box.texts.text("detailsLinkedSources"), count: summary.sources, icon: "account_tree" },
                    { label: box.texts.text("detailsLinkedDerived"), count: summary.derived, icon: "call_split" },
                    { label: box.texts.text("detailsLinkedReferences"), count: summary.references, icon: "link" },
                    { label: box.texts.text("detailsLinkedArchives"), count: summary.archives, icon: "inventory_2" }
                ]
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    visible: chip.modelData.count > 0
                    width: chipRow.width + 16
                    height: chipRow.height + 10
                    radius: height / 2
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.045)
                    border.width: 0.7
                    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 5
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.modelData.icon
                            size: 13
                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.64)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label + " " + chip.modelData.count
                            font.family: Typography.family
                            font.pixelSize: 11
                            font.bold: true
                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.76)
                        }
                    }
                }
            }
        }
        Row {
            visible: summary.previewIds.length > 0
            spacing: 7
            Repeater {
                model: summary.previewIds
                delegate: QuontaTooltip {
                    id: tile
                    required property string modelData
                    required property int index
                    readonly property string title: tile.index < summary.previewTitles.length ? summary.previewTitles[tile.index] : ""
                    objectName: "linkedAssetPreview"
                    message: tile.title
                    width: 34
                    height: 34
                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.04)
                        border.width: 0.8
                        border.color: Colors.withAlpha(Theme.colorScheme.primary, tileHover.hovered ? 0.48 : 0.16)
                        Behavior on border.color { ColorAnimation { duration: QuontaMotion.durationOf(120) } }
                        AssetThumbnail {
                            id: preview
                            anchors.fill: parent
                            anchors.margins: tileHover.hovered ? 1 : 0
                            visible: tile.title !== ""
                            previewSize: "small"
                            borderRadius: 5
                        }
                    }
                    HoverHandler { id: tileHover }
                    Connections {
                        target: summary
                        function onPreviewsChanged() { summary.showPreview(preview.sources, tile.index) }
                    }
                    Component.onCompleted: summary.showPreview(preview.sources, tile.index)
                }
            }
            Rectangle {
                visible: summary.hiddenPreviewCount > 0
                width: 34
                height: 34
                radius: 5
                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.045)
                border.width: 0.7
                border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08)
                Text {
                    anchors.centerIn: parent
                    text: "+" + summary.hiddenPreviewCount
                    font.family: Typography.family
                    font.pixelSize: 11
                    font.weight: Font.ExtraBold
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.72)
                }
            }
        }
    }
}
