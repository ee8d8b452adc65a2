pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Widgets

// What lies behind this item in `source`, blurred by `sigma`. The software scene graph cannot
// run the blur; the glass then shows its tinted surface alone.
Item {
    id: root

    property Item source: null
    property real sigma: 0
    property real radius: 0

    readonly property bool active: source !== null && sigma > 0 && visible && width > 0 && height > 0
                                   && GraphicsInfo.api !== GraphicsInfo.Software
    // Follows this item's scene position and size (its own moves and every ancestor's), so
    // the glass samples what is behind it now, not where its card first stood.
    BackdropRegion {
        id: region
        item: root.active ? root : null
        source: root.active ? root.source : null
    }

    // The grab and its blur are made only while the glass shows: a window holds many glass
    // surfaces in closed popups, menus and overlays, and each blur is a few dozen objects.
    // (Qt 6.4 refuses bound inline components in a Loader, hence a file and bindings.)
    Loader {
        anchors.fill: parent
        active: root.active
        source: "BackdropBlurLayer.qml"
        onLoaded: {
            item.source = Qt.binding(() => root.source)
            item.sourceRect = Qt.binding(() => region.rect)
            item.sigma = Qt.binding(() => root.sigma)
            item.radius = Qt.binding(() => root.radius)
        }
    }
}
