import QtQuick
import Quonta.Theme
import Quonta.Localization
import Quonta.AssetDetails

// How many items are selected, and below it the loaded ones' total size, number and kinds.
Column {
    id: header

    required property BatchPanelState batch
    readonly property var texts: Localization.current

    width: parent ? parent.width : 0
    topPadding: 14
    bottomPadding: 6
    spacing: 4

    Text {
        objectName: "batchHeaderTitle"
        width: header.width
        horizontalAlignment: Text.AlignHCenter
        text: header.texts.text("batchPanelSelectedItems").replace("{count}", header.batch.count)
        color: Theme.colorScheme.onSurface
        font.family: Typography.family
        font.pixelSize: 17
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    Text {
        objectName: "batchHeaderSubline"
        width: header.width
        horizontalAlignment: Text.AlignHCenter
        text: header.batch.sizeText + "  \u2022  "
              + header.texts.text("batchSelectionAssetCount").replace("{count}", header.batch.loadedCount) + "  \u2022  "
              + (header.batch.kindKey !== "" ? header.texts.select("batchSelectionTypeLabel", header.batch.kindKey)
                                             : header.texts.text("batchSelectionTypeCount").replace("{count}", header.batch.kindCount))
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.55)
        font.family: Typography.family
        font.pixelSize: 11
        elide: Text.ElideRight
    }
}
