pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core as Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Boards

// One item on the canvas: its asset's picture (or why there is none) in a rounded frame that
// takes every pointer event on it: a tap selects, a drag moves, and the selected card's handle
// resizes. Movements are reported in view pixels since the last update.
Item {
    id: card

    property Core.AppScope scope: null
    property string assetId
    property bool selected: false
    signal select()
    signal moveBy(real dx, real dy)
    signal moveEnded()
    signal resizeBy(real dx, real dy)
    signal resizeEnded()

    readonly property var texts: Localization.current
    readonly property int status: lookup.status

    BoardAssetCard {
        id: lookup
        scope: card.scope
        assetId: card.assetId
        sources: thumbnail.sources
    }

    Rectangle {
        id: frame
        objectName: "boardCardFrame"
        anchors.fill: parent
        radius: 12
        color: Theme.colorScheme.surfaceContainerHigh
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.7)
        Behavior on border.width { NumberAnimation { duration: QuontaMotion.durationOf(120) } }
        Behavior on border.color { ColorAnimation { duration: QuontaMotion.durationOf(120) } }

        BoxShadow {
            anchors.fill: parent
            z: -1
            visible: card.selected
            radius: frame.radius
            blur: 16
            color: Colors.withAlpha(Theme.colorScheme.primary, 0.45)
        }

        AssetThumbnail {
            id: thumbnail
            anchors.fill: parent
            anchors.margins: 1
            visible: card.status === BoardAssetCard.Ready
            previewSize: "medium"
            allowOriginal: true
            borderRadius: 11
        }
        QuontaBusyIndicator {
            anchors.centerIn: parent
            visible: card.status === BoardAssetCard.Loading
            running: visible
            implicitWidth: 20
            implicitHeight: 20
        }
        Text {
            objectName: "boardCardNotice"
            anchors.centerIn: parent
            width: parent.width - 16
            visible: card.status === BoardAssetCard.Failed || card.status === BoardAssetCard.Unavailable
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.status === BoardAssetCard.Failed ? card.texts.text("boardAssetsLoadFailed")
                                                        : card.texts.text("boardAssetUnavailable")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: card.status === BoardAssetCard.Unavailable ? Theme.colorScheme.error : Theme.colorScheme.onSurfaceVariant
        }

        HoverHandler { cursorShape: Qt.SizeAllCursor }
        TapHandler { onTapped: card.select() }
        DragHandler {
            id: moveDrag
            objectName: "boardCardMove"
            target: null
            // A drag that starts on a card moves the card; the canvas's own pan never takes it.
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            property point last
            onActiveChanged: {
                if (active) {
                    last = centroid.scenePosition
                    card.select()
                } else {
                    card.moveEnded()
                }
            }
            // In the window's pixels, which are the view's: the card itself moves under the pointer.
            onCentroidChanged: {
                if (!active)
                    return
                const p = centroid.scenePosition
                card.moveBy(p.x - last.x, p.y - last.y)
                last = p
            }
        }
    }

    // The resize handle sticks out 6 px past the bottom-right corner and takes its events first.
    Rectangle {
        objectName: "boardCardHandle"
        visible: card.selected
        width: 16
        height: 16
        radius: 3
        x: card.width - 10
        y: card.height - 10
        z: 2
        color: Theme.colorScheme.primary
        HoverHandler { cursorShape: Qt.SizeFDiagCursor }
        DragHandler {
            id: resizeDrag
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            property point last
            onActiveChanged: {
                if (active) {
                    last = centroid.scenePosition
                    card.select()
                } else {
                    card.resizeEnded()
                }
            }
            onCentroidChanged: {
                if (!active)
                    return
                const p = centroid.scenePosition
                card.resizeBy(p.x - last.x, p.y - last.y)
                last = p
            }
        }
    }
}
