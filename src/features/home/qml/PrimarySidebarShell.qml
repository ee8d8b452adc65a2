pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Widgets

// The left pane's content: the library title band over the library panel, or, while an asset
// is open, the media context rail for that asset (a fresh one per asset). Each is a slot its
// own feature fills; until then the pane is the empty glass panel.
QuontaGlassContainer {
    id: shell

    // The open detail asset; empty outside the detail view.
    property string detailAssetId
    // Widens or narrows the rail.
    property var toggleContextRailWidth: null

    property Component libraryTitleBar: null
    property Component libraryPanel: null
    property Component contextRail: null

    surface: QuontaGlassContainer.Sidebar
    showDepthOverlay: true

    Column {
        anchors.fill: parent
        visible: shell.detailAssetId.length === 0
        // Keeps the panel clear of the window's title bar.
        Item {
            width: parent.width
            height: 40
            Loader {
                anchors.fill: parent
                active: shell.libraryTitleBar !== null
                sourceComponent: shell.libraryTitleBar
            }
        }
        Loader {
            width: parent.width
            height: parent.height - 40
            active: shell.libraryPanel !== null && shell.detailAssetId.length === 0
            sourceComponent: shell.libraryPanel
        }
    }
    Repeater {
        model: shell.detailAssetId.length > 0 && shell.contextRail !== null ? [shell.detailAssetId] : []
        delegate: Loader {
            id: rail
            required property string modelData
            width: shell.width
            height: shell.height
            sourceComponent: shell.contextRail
            onLoaded: {
                if ("assetId" in item)
                    item["assetId"] = modelData
                if ("toggleWidth" in item)
                    item["toggleWidth"] = shell.toggleContextRailWidth
            }
        }
    }
}
