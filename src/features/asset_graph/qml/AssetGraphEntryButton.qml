import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGraph

// A compact button that opens the asset's relationship graph.
QuontaTooltip {
    id: entry
    objectName: "assetGraphEntryButton"

    property AppScope scope: null
    property string assetId

    message: Localization.current.select("relationshipGraph", "graphOpenTooltip")
    width: 28
    height: 28

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: hover.hovered || entry.activeFocus ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.09) : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: "account_tree"
            outlined: true
            size: 16
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.72)
        }
        HoverHandler { id: hover }
        TapHandler { onTapped: AssetGraphActions.open(entry.scope, entry.assetId) }
    }
}
