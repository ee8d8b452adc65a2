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

    readonly property real blurRadius: Math.min(64, sigma * 2)
    // A wide blur keeps no detail finer than a few pixels, so it runs on a copy shrunk by up to
    // four and is stretched back: the same picture for a sixteenth of the pixels, which is
    // most of a glass panel's first frame on a software renderer.
    readonly property int shrink: Math.max(1, Math.min(4, Math.floor(blurRadius / 8)))

    ShaderEffectSource {
        id: grab
        visible: false
        sourceItem: blurLayer.source
        sourceRect: blurLayer.sourceRect
        // qmllint disable type
        textureSize: Qt.size(Math.max(1, Math.ceil(blurLayer.width / blurLayer.shrink)),
                             Math.max(1, Math.ceil(blurLayer.height / blurLayer.shrink)))
        // qmllint enable type
        live: true
    }

    Item {
        id: rounded
        anchors.fill: parent
        // The corners are cut at full size, so the stretch does not soften them.
        layer.enabled: blurLayer.radius > 0
        layer.effect: Effects.OpacityMask {
            maskSource: Rectangle {
                width: rounded.width
                height: rounded.height
                radius: blurLayer.radius
            }
        }

        Effects.FastBlur {
            width: Math.max(1, Math.ceil(blurLayer.width / blurLayer.shrink))
            height: Math.max(1, Math.ceil(blurLayer.height / blurLayer.shrink))
            transformOrigin: Item.TopLeft
            scale: blurLayer.shrink
            source: grab
            radius: blurLayer.blurRadius / blurLayer.shrink
        }
    }
}
