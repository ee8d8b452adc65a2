pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What `BackdropBlur` shows while it is active: `sourceRect` of `source`, blurred by `sigma`,
// its corners rounded by `radius`.
Item {
    id: blurLayer

    property Item source: null
    property rect sourceRect
    property real sigma: 0
    property real radius: 0

    ShaderEffectSource {
        id: grab
        visible: false
        sourceItem: blurLayer.source
        sourceRect: blurLayer.sourceRect
        live: true
    }

    Effects.FastBlur {
        id: blur
        anchors.fill: parent
        source: grab
        radius: Math.min(64, blurLayer.sigma * 2)
        layer.enabled: blurLayer.radius > 0
        layer.effect: Effects.OpacityMask {
            maskSource: Rectangle {
                width: blur.width
                height: blur.height
                radius: blurLayer.radius
            }
        }
    }
}
