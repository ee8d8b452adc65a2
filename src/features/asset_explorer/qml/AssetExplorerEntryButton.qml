import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetExplorer

// A compact button that opens the asset explorer on the asset; disabled while the open library
// has no explorer repository. Focus comes back to it when the explorer closes.
QuontaTooltip {
    id: entry
    objectName: "assetExplorerEntryButton"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    // Read again whenever the loopback address or the library changes.
    readonly property bool available: scope !== null && scope.localServer.baseUrl !== "" && scope.libraryPath !== ""
                                      && AssetExplorerActions.available(scope)

    function run() {
        if (entry.available)
            AssetExplorerActions.open(entry.scope, entry.dialogs, entry.assetId, entry)
    }

    message: Localization.current.select("assetExplorer", "explorerTitle")
    width: 28
    height: 28
    activeFocusOnTab: true
    opacity: available ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: message
    Keys.onReturnPressed: entry.run()
    Keys.onSpacePressed: entry.run()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: hover.hovered || entry.activeFocus ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.09) : "transparent"
        border.width: entry.activeFocus ? 1.5 : 0
        border.color: Theme.colorScheme.primary
        MaterialIcon {
            anchors.centerIn: parent
            name: "hub"
            outlined: true
            size: 16
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.72)
        }
        HoverHandler { id: hover }
        TapHandler { onTapped: entry.run() }
    }
}
