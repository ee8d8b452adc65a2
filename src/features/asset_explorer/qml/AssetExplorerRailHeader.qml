import QtQuick
import Quonta.Core
import Quonta.Widgets
import Quonta.AssetGraph
import Quonta.AssetExplorer

// The media context rail's tab bar with, while the Linked tab shows, the buttons that open the
// asset's relationship graph and its explorer.
Item {
    id: railHeader
    objectName: "assetExplorerRailHeader"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    property bool showExplorer: false
    property bool showGraph: false
    // The rail's tab bar; it takes the width the buttons leave.
    property Item segmentBar: null

    readonly property real buttonsWidth: (showGraph ? 30 : 0) + (showExplorer ? 30 : 0) + (showGraph || showExplorer ? 4 : 0)

    implicitHeight: segmentBar ? Math.max(segmentBar.height, segmentBar.implicitHeight) : 32
    onSegmentBarChanged: {
        if (!segmentBar)
            return
        segmentBar.parent = railHeader
        segmentBar.x = 0
        segmentBar.width = Qt.binding(() => railHeader.width - railHeader.buttonsWidth)
    }

    AssetGraphEntryButton {
        visible: railHeader.showGraph
        x: railHeader.width - (railHeader.showExplorer ? 60 : 30) + 2
        anchors.verticalCenter: parent.verticalCenter
        scope: railHeader.scope
        assetId: railHeader.assetId
    }
    AssetExplorerEntryButton {
        visible: railHeader.showExplorer
        x: railHeader.width - 30 + 2
        anchors.verticalCenter: parent.verticalCenter
        scope: railHeader.scope
        dialogs: railHeader.dialogs
        assetId: railHeader.assetId
    }
}
