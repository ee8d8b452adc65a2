import QtQuick
import Quonta.Core
import Quonta.Playback
import Quonta.AssetGrid3D

// The backdrop behind the 3D gallery's cards: its colour, its image or its looping video, under
// a vignette whose light leans towards the pointer. The default (colour type, no colour) draws
// nothing and the window's own background shows. Takes no pointer input.
Item {
    id: backdrop

    property AppScope scope: null
    // "color", "image" or "video"; the colour as stored ("#AARRGGBB", empty for none).
    property string type: "color"
    property color color: "transparent"
    property string source: ""
    property real overlayOpacity: 0.55
    // The pointer relative to the visible top-left; (0, 0) when it is outside.
    property point hoverPosition: Qt.point(0, 0)
    readonly property bool drawn: !(type === "color" && color.a === 0)
    readonly property bool videoShown: video.ready
    readonly property bool imageFailed: image.status === Image.Error

    visible: drawn
    enabled: false

    // A different type or source sets the video up again; colour and overlay do not.
    Scatter3DBackgroundVideo {
        id: video
        scope: backdrop.scope
        enabled: backdrop.type === "video"
        source: backdrop.source
    }

    Rectangle {
        anchors.fill: parent
        color: backdrop.color
    }

    Image {
        id: image
        objectName: "scatter3DBackgroundImage"
        anchors.fill: parent
        visible: backdrop.type === "image" && status === Image.Ready
        property bool active: backdrop.type === "image" && backdrop.source !== ""
        source: active ? Scatter3DRules.imageUrl(backdrop.source, backdrop.scope ? backdrop.scope.libraryPath : "") : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }

    Rectangle {
        anchors.fill: parent
        visible: video.ready
        color: "black"
        VideoSurface {
            objectName: "scatter3DBackgroundVideo"
            anchors.fill: parent
            player: video.player
            fit: VideoSurface.Cover
            smooth: false
        }
    }

    // The vignette: clear around the light, darkening to the colour (its own alpha replaced by
    // the overlay) at 1.2 times the shorter side.
    ShaderEffect {
        anchors.fill: parent
        visible: GraphicsInfo.api !== GraphicsInfo.Software
        readonly property point light: Scatter3DRules.lightCentre(backdrop.hoverPosition, backdrop.width, backdrop.height)
        property point centre: Qt.point(0.5 + light.x / 2, 0.5 + light.y / 2)
        property real radius: 1.2 * Math.min(width, height)
        property size areaSize: Qt.size(width, height)
        property color tint: Qt.rgba(backdrop.color.r, backdrop.color.g, backdrop.color.b, 1)
        property real overlay: backdrop.overlayOpacity
        fragmentShader: "qrc:/Quonta/AssetGrid3D/shaders/scatter3d_vignette.frag.qsb"
    }
}
