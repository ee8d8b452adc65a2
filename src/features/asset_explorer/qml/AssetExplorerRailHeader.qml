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

    implicitHeight: segmentBar ? segmentBar.implicitHeight : 32
    onSegmentBarChanged: if (segmentBar) segmentBar.parent = bar

    Item {
        id: bar
        width: railHeader.width - buttons.width - (buttons.width > 0 ? 6 : 0)
        height: railHeader.height
        Binding {
            target: railHeader.segmentBar
            property: "width"
            value: bar.width
            when: railHeader.segmentBar !== null
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AssetGraphEntryButton {
            visible: railHeader.showGraph
            scope: railHeader.scope
            assetId: railHeader.assetId
        }
        AssetExplorerEntryButton {
            visible: railHeader.showExplorer
            scope: railHeader.scope
            dialogs: railHeader.dialogs
            assetId: railHeader.assetId
        }
    }
}
