import QtQuick
import Quonta.Core as Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// One asset of the picker: the grid view's card (the list row in the list layout) inside the
// grid's hover behaviour, so it lifts, glows and previews as grid cards do. A tap goes to the
// picker; there is no context menu and no open on double click. In multi-select a mark over the
// top right corner says whether the asset is chosen.
Item {
    id: cell

    property Core.AppScope scope: null
    property cardAsset asset
    property bool isSelected: false
    property bool multiSelect: false
    property int layoutMode: -1 // a LayoutMode; the grid binds it
    property real tileExtent: -1 // below 0: none (the list layout)
    property real rowHeight: -1  // below 0: none; the list row is then 56 high
    // False while the cell waits beyond the visible part (the layout's cache): it draws nothing
    // then, since a rounded picture there would be drawn past the clip of the scrolled area.
    property bool inView: true
    signal tapped()

    readonly property bool isList: layoutMode === Core.LayoutMode.List

    // The window's hover previews, as the grid's cards have them.
    CardHoverLayerSource {
        id: layers
        scope: cell.scope
    }

    HoverableAssetCard {
        id: hoverable
        objectName: "assetPickerCard"
        anchors.fill: parent
        visible: cell.inView
        scope: cell.scope
        assetId: cell.asset.id
        isSelected: cell.isSelected
        hoverTriggerWidth: cell.tileExtent
        elevateOnHover: !cell.isList
        suppressHoverPlayback: cell.isList
        hoverLayer: layers.layer
        hoverAsset: cell.asset
        showColorShadow: !cell.isList && gridCard.card !== null && gridCard.card.model.showColorShadow
        dominantColor: gridCard.card !== null ? gridCard.card.dominantColor : "transparent"
        onTapped: cell.tapped()

        // The cards' components go to Loaders, which Qt 6.4 refuses to instantiate when they are
        // bound to this file's scope, so they read `cell` through the context (the suppressions below).
        Loader {
            id: gridCard
            readonly property AssetCard card: item as AssetCard
            anchors.fill: parent
            active: !cell.isList
            sourceComponent: AssetCard {
                scope: cell.scope // qmllint disable unqualified
                asset: cell.asset // qmllint disable unqualified
            }
        }
        Loader {
            anchors.fill: parent
            active: cell.isList
            sourceComponent: ListAssetCard {
                scope: cell.scope // qmllint disable unqualified
                asset: cell.asset // qmllint disable unqualified
                rowHeight: cell.rowHeight >= 0 ? cell.rowHeight : 56 // qmllint disable unqualified
                isSelected: cell.isSelected // qmllint disable unqualified
            }
        }
    }

    // The selection mark; the pointer goes through it to the card.
    Rectangle {
        objectName: "assetPickerMark"
        visible: cell.multiSelect
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 8
        width: 24
        height: 24
        radius: 12
        color: cell.isSelected ? Theme.colorScheme.primary : Colors.shade(0.45)
        MaterialIcon {
            anchors.centerIn: parent
            name: cell.isSelected ? "check" : "radio_button_unchecked"
            size: 16
            color: Colors.light(1)
        }
    }
}
