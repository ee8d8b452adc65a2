import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetExplorer

// One neighbour: its picture, name and how it is linked. A press follows it, a long press opens
// it in the media view, a right press shows its menu.
Item {
    id: tile

    property AssetExplorerState state: null
    property explorerTile tileData
    signal menuRequested(string assetId, point position)

    readonly property color kindColor: tileData.category === "derivation" ? Theme.colorScheme.tertiary
                                       : tileData.category === "related" ? Theme.colorScheme.secondary : Theme.colorScheme.primary
    readonly property string kindIcon: tileData.category === "derivation" ? "call_split"
                                       : tileData.category === "related" ? "link"
                                       : tileData.category === "parent" ? "arrow_upward" : "account_tree"
    readonly property string fromHere: Localization.current.select("assetExplorer", "explorerFromThisAsset")

    objectName: "assetExplorerResult:" + tileData.assetId
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: fromHere + ": " + tileData.name
    Keys.onReturnPressed: tile.state.follow(tile.tileData.assetId)
    Keys.onSpacePressed: tile.state.follow(tile.tileData.assetId)

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: hover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.05) : "transparent"
        border.width: tile.activeFocus ? 2 : 1
        border.color: Colors.withAlpha(tile.kindColor, tile.activeFocus ? 1 : 0.7)

        Rectangle {
            id: frame
            x: 10
            y: 10
            width: parent.width - 20
            height: parent.height - 20 - 8 - name.height - 3 - 20
            radius: 10
            color: Theme.colorScheme.surfaceContainerHighest
            clip: true
            AssetThumbnail {
                id: picture
                anchors.fill: parent
                previewSize: "small"
                allowOriginal: false
                borderRadius: 10
                fillMode: Image.PreserveAspectFit
                Component.onCompleted: if (tile.state) tile.state.showThumbnail(picture.sources, tile.tileData.assetId)
            }
        }
        Text {
            id: name
            x: 10
            y: frame.y + frame.height + 8
            width: parent.width - 20
            text: tile.tileData.name
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.subtitle
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }
        Row {
            x: 10
            y: name.y + name.height + 3
            width: parent.width - 20
            height: 20
            spacing: 5
            MaterialIcon {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                name: tile.kindIcon
                size: 14
                color: tile.kindColor
            }
            QuontaTooltip {
                width: parent.width - 14 - 18 - 10
                height: 20
                message: tile.tileData.relationText
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    text: tile.tileData.relationText
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
            QuontaTooltip {
                width: 18
                height: 20
                message: tile.fromHere
                MaterialIcon {
                    width: 18
                    height: 18
                    anchors.centerIn: parent
                    name: "chevron_right"
                    size: 18
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
        }
        HoverHandler { id: hover }
        TapHandler {
            onTapped: tile.state.follow(tile.tileData.assetId)
            onLongPressed: tile.state.open(tile.tileData.assetId)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => tile.menuRequested(tile.tileData.assetId, tile.mapToGlobal(eventPoint.position))
        }
    }
}
