import QtQuick
import Quonta.AssetGridLayout

// The rubber band's overlay around a scroll view with two cards (registered by the test).
Window {
    width: 800
    height: 600

    property alias area: area
    property alias registry: registry
    property alias flick: flick
    property alias first: first
    property alias second: second

    AssetItemRegistry {
        id: registry
    }

    MarqueeSelectionOverlay {
        id: area
        anchors.fill: parent
        flickable: flick
        registry: registry

        Flickable {
            id: flick
            anchors.fill: parent
            interactive: false
            contentHeight: 3000

            Rectangle { id: first; x: 0; y: 0; width: 100; height: 100; color: Qt.rgba(0.8, 0.4, 0.2, 1) }
            Rectangle { id: second; x: 300; y: 300; width: 100; height: 100; color: Qt.rgba(0.2, 0.4, 0.8, 1) }
        }
    }
}
