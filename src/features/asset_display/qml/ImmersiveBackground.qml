pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quonta.AssetDisplay
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets

// The viewer's backdrop: the asset's picture, darkened and blurred wide. A wide blur keeps no
// detail, so the picture is decoded small and blurred at a fraction of the view's size, then
// stretched. Audio gets the moving palette instead; nothing while the setting is off.
Item {
    id: root

    property AppScope scope: null
    property AssetDisplayViewState viewer: null
    readonly property alias sources: picture.sources
    // The blur runs on a copy this many times smaller than the view.
    readonly property int shrink: 8

    visible: viewer !== null && viewer.immersiveBackground && viewer.status === AssetDisplayViewState.Shown

    Item {
        id: small
        width: Math.max(1, Math.ceil(root.width / root.shrink))
        height: Math.max(1, Math.ceil(root.height / root.shrink))
        AssetThumbnail {
            id: picture
            anchors.fill: parent
            sources.scope: root.scope
            previewSize: "medium"
            cacheWidth: 96
            cacheHeight: 96
            fillMode: Image.PreserveAspectCrop
            visible: root.viewer !== null && !root.viewer.isAudio
        }
        Rectangle {
            anchors.fill: parent
            color: Colors.shade(0.45)
        }
    }
    // The small copy as a texture, kept out of the view itself. (An item hidden with `visible`
    // is not drawn into the blur either, which left the backdrop black.)
    ShaderEffectSource {
        id: smallTexture
        width: small.width
        height: small.height
        sourceItem: small
        hideSource: true
        visible: false
    }
    Effects.FastBlur {
        visible: root.viewer !== null && !root.viewer.isAudio
        width: small.width
        height: small.height
        transformOrigin: Item.TopLeft
        scale: root.shrink
        source: smallTexture
        // Sigma 50 at full size.
        radius: Math.min(64, 100 / root.shrink)
        // The blur's many samples a pixel are taken at the small size once, into a texture
        // that every frame then only stretches: run on each pixel of the full view, they cost
        // more than the picture's own decode on a software renderer.
        cached: true
    }
    // Asks for a palette, and moves, only while a sound shows.
    AnimatedPaletteBackground {
        anchors.fill: parent
        visible: root.viewer !== null && root.viewer.isAudio
        scope: root.scope
        assetId: visible ? root.viewer.shownId : ""
    }
}
