pragma ComponentBehavior: Bound
import QtQuick

// The previous and next zones on the viewer's edges: each 140 px wide, offered only when there
// is an asset on that side in the loaded page; its arrow peeks out while the pointer is over it.
Item {
    id: root

    property bool hasPrevious: false
    property bool hasNext: false
    signal previousRequested()
    signal nextRequested()

    PeekingArrow {
        objectName: "previousAssetArrow"
        visible: root.hasPrevious
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        icon: "chevron_left"
        leftEdge: true
        onActivated: root.previousRequested()
    }
    PeekingArrow {
        objectName: "nextAssetArrow"
        visible: root.hasNext
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        icon: "chevron_right"
        leftEdge: false
        onActivated: root.nextRequested()
    }
}
