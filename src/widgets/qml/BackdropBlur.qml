pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects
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
    readonly property rect sampledRect: region.rect

    BackdropRegion {
        id: region
        item: root.active ? root : null
        source: root.active ? root.source : null
    }

    ShaderEffectSource {
        id: grab
        visible: false
        sourceItem: root.active ? root.source : null
        sourceRect: root.active ? region.rect : Qt.rect(0, 0, 0, 0)
        live: true
    }

    Effects.FastBlur {
        id: blur
        anchors.fill: parent
        visible: root.active
        source: grab
        radius: Math.min(64, root.sigma * 2)
        layer.enabled: root.active && root.radius > 0
        layer.effect: Effects.OpacityMask {
            maskSource: Rectangle {
                width: blur.width
                height: blur.height
                radius: root.radius
            }
        }
    }
}
