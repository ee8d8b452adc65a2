import QtQuick
import Quonta.AssetGridLayout

// The grid's Flickable in miniature: the layout item fills its width and follows its scroll,
// with a plain cell that counts how many cells were ever made, and the grid's scroll memory.
Window {
    id: win
    width: 1000
    height: 600

    property int created: 0
    property alias flick: flick
    property alias layout: layout
    property alias scrollMemory: scrollMemory

    AssetGridScrollMemory {
        id: scrollMemory
        flickable: flick
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: layout.implicitHeight

        AssetGridLayout {
            id: layout
            width: flick.width
            viewportY: flick.contentY
            viewportHeight: flick.height
            cacheExtent: 100
            mode: AssetGridLayout.Grid
            tileExtent: 300
            delegate: Rectangle {
                required property int index
                required property real tileWidth
                property real tileHeight
                color: index % 2 ? Qt.rgba(0.2, 0.4, 0.8, 1) : Qt.rgba(0.8, 0.4, 0.2, 1)
                Component.onCompleted: win.created++
            }
        }
    }
}
