pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.AssetDisplay
import Quonta.Core
import Quonta.Localization
import Quonta.Playback
import Quonta.Theme
import Quonta.Widgets

// The viewer's heads-up bar: the filmstrip of the loaded assets, the media progress, and the
// row of steps (first, previous, the typed position, next, last) with the shown kind's
// controls. Its sizes follow the window's width; the media controls follow the detail player
// once it exists, also when it appears after the bar was built.
Item {
    id: hud
    objectName: "immersiveAssetHud"

    property AppScope scope: null
    property AssetDisplayViewState viewer: null
    property real windowWidth: 1200
    // Whether the bar is in view. The tiles' highlight fades only then: a hidden bar's fade would
    // ask for a dozen frames at every step, each drawn while the next picture decodes.
    property bool shown: true
    readonly property bool hovered: hoverWatch.hovered
    signal presentationRequested()
    readonly property var texts: Localization.current
    readonly property MpvPlayer player: viewer && viewer.playerService ? viewer.playerService.player : null
    readonly property bool media: viewer !== null && viewer.isMedia
    readonly property ImageDisplaySettings settings: viewer && viewer.display ? viewer.display.imageDisplaySettings : null
    readonly property PdfDisplayState pdf: viewer && viewer.display ? viewer.display.pdfDisplayState : null
    readonly property real progress: player && player.duration > 0 && !bar.scrubbing ? player.position / player.duration : bar.scrubFraction

    implicitWidth: frame.width
    implicitHeight: frame.height
    width: implicitWidth
    height: implicitHeight

    ImmersiveHudState {
        id: metrics
        scope: hud.scope
        windowWidth: hud.windowWidth
    }

    HoverHandler {
        id: hoverWatch
    }

    GlassModalContainer {
        id: frame
        width: column.width + 32
        height: column.height + 16
        borderRadius: 24
        blurSigma: 15
        surfaceColor: Colors.shade(0.45)

        Column {
            id: column
            x: 16
            y: 8
            spacing: 8
            width: Math.min(metrics.contentWidth, Math.max(row.implicitWidth, strip.wanted ? metrics.contentWidth : 0))

            // The loaded assets, their tiles made as they scroll into view.
            ListView {
                id: strip
                objectName: "hudFilmstrip"
                width: Math.min(metrics.contentWidth, contentWidth)
                anchors.horizontalCenter: parent.horizontalCenter
                height: 64
                // Its own condition, not whether it is drawn: the tiles stay made (and where
                // they were scrolled) while the bar is out of view.
                readonly property bool wanted: hud.viewer !== null && hud.viewer.loadedCount > 1 && hud.viewer.showFilmstrip
                visible: wanted
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: wanted ? hud.viewer.loadedCount : 0
                delegate: Item {
                    id: tile
                    required property int index
                    width: 80
                    height: 64
                    AssetThumbnail {
                        id: tilePicture
                        anchors.fill: parent
                        anchors.margins: 2
                        borderRadius: 6
                        previewSize: "small"
                        sources.scope: hud.scope
                        Component.onCompleted: hud.viewer.bindThumbnail(sources, tile.index)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: 2
                        border.color: tile.index === hud.viewer.index ? Colors.white : "transparent"
                        Behavior on border.color {
                            enabled: hud.shown
                            ColorAnimation { duration: 200 }
                        }
                    }
                    TapHandler {
                        onTapped: hud.viewer.stepTo(tile.index)
                    }
                }
                WheelHandler {
                    onWheel: event => {
                        const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                        strip.contentX = Math.max(0, Math.min(strip.contentWidth - strip.width, strip.contentX - delta))
                    }
                }
                // After the first frame, the active tile is centred.
                Timer {
                    running: true
                    interval: 0
                    onTriggered: if (hud.viewer) strip.contentX = metrics.filmstripOffsetFor(hud.viewer.index, strip.width, Math.max(0, strip.contentWidth - strip.width))
                }
            }

            // The media position: a track, its fill and a knob; a press or drag seeks.
            Item {
                id: bar
                objectName: "hudProgressBar"
                property bool scrubbing: false
                property real scrubFraction: 0
                width: metrics.contentWidth
                height: 32
                visible: hud.media && !hud.viewer.isAudio
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 4
                    radius: 2
                    color: Colors.light(0.2)
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width * Math.max(0, Math.min(1, hud.progress))
                    height: 4
                    radius: 2
                    color: Colors.white
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    x: parent.width * Math.max(0, Math.min(1, hud.progress)) - 6
                    width: 12
                    height: 12
                    radius: 6
                    color: Colors.white
                }
                Timer {
                    id: seekTimer
                    interval: 16
                    onTriggered: metrics.seekToFraction(hud.player, bar.scrubFraction)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    function seekTo(x) {
                        if (!hud.player || hud.player.duration <= 0)
                            return
                        bar.scrubFraction = Math.max(0, Math.min(1, x / bar.width))
                        seekTimer.restart()
                    }
                    onPressed: mouse => {
                        if (!hud.player || hud.player.duration <= 0)
                            return
                        bar.scrubbing = true
                        seekTo(mouse.x)
                    }
                    onPositionChanged: mouse => { if (bar.scrubbing) seekTo(mouse.x) }
                    onReleased: bar.scrubbing = false
                    onCanceled: bar.scrubbing = false
                }
            }

            // A sound seeks on its waveform instead.
            AudioWaveformScrubber {
                width: metrics.contentWidth
                visible: hud.viewer !== null && hud.viewer.isAudio
                scope: hud.scope
                viewer: hud.viewer
            }

            Flow {
                id: row
                objectName: "hudControlRow"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(metrics.contentWidth, implicitRowWidth)
                readonly property real implicitRowWidth: {
                    let w = 0
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].visible)
                            w += children[i].width + spacing
                    return w
                }
                spacing: metrics.gap

                HudButton {
                    objectName: "hudFirst"
                    visible: !metrics.compact
                    icon: "first_page"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudFirstAsset")
                    onActivated: hud.viewer.jumpTo(0)
                }
                HudButton {
                    objectName: "hudPrevious"
                    icon: "chevron_left"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudPreviousAsset")
                    onActivated: hud.viewer.jumpTo(hud.viewer.globalIndex - 1)
                }
                TextField {
                    id: position
                    objectName: "hudPosition"
                    width: metrics.narrow ? 40 : 50
                    height: 28
                    horizontalAlignment: Text.AlignHCenter
                    color: Colors.white
                    font.family: Typography.family
                    font.pixelSize: metrics.narrow ? 11 : 13
                    font.bold: true
                    background: Rectangle { radius: 6; color: Colors.light(0.1) }
                    text: hud.viewer ? String(hud.viewer.globalIndex + 1) : ""
                    onAccepted: {
                        hud.viewer.jumpToTyped(text)
                        text = Qt.binding(() => hud.viewer ? String(hud.viewer.globalIndex + 1) : "")
                        focus = false
                    }
                }
                Text {
                    height: 28
                    verticalAlignment: Text.AlignVCenter
                    text: "/ " + (hud.viewer ? hud.viewer.totalCount : 0)
                    color: Colors.light(0.6)
                    font.family: Typography.family
                    font.pixelSize: metrics.narrow ? 11 : 13
                    font.bold: true
                }
                HudButton {
                    objectName: "hudNext"
                    icon: "chevron_right"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudNextAsset")
                    onActivated: hud.viewer.jumpTo(hud.viewer.globalIndex + 1)
                }
                HudButton {
                    objectName: "hudLast"
                    visible: !metrics.compact
                    icon: "last_page"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudLastAsset")
                    onActivated: hud.viewer.jumpTo(hud.viewer.totalCount - 1)
                }
                HudDivider { visible: !metrics.compact }
                HudButton {
                    objectName: "hudPresentation"
                    visible: !metrics.compact
                    icon: "slideshow"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudPresentationMode")
                    onActivated: hud.presentationRequested()
                }

                // The image controls.
                HudDivider { visible: hud.viewer !== null && hud.viewer.isRasterImage }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isRasterImage
                    icon: "rotate_left"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudRotateLeft")
                    onActivated: hud.settings.rotateLeft()
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isRasterImage
                    icon: "rotate_right"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudRotateRight")
                    onActivated: hud.settings.rotateRight()
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isRasterImage && !metrics.compact
                    icon: "swap_horiz"
                    iconSize: metrics.iconSize
                    color: hud.settings && hud.settings.flipX ? Theme.colorScheme.primary : Colors.white
                    tip: hud.texts.text("hudFlipHorizontally")
                    onActivated: hud.settings.toggleFlipX()
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isRasterImage && !metrics.compact
                    icon: "swap_vert"
                    iconSize: metrics.iconSize
                    color: hud.settings && hud.settings.flipY ? Theme.colorScheme.primary : Colors.white
                    tip: hud.texts.text("hudFlipVertically")
                    onActivated: hud.settings.toggleFlipY()
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isRasterImage
                    icon: hud.settings && hud.settings.fitScreen ? "zoom_in_map" : "zoom_out_map"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text(hud.settings && hud.settings.fitScreen ? "hudOriginalSize" : "hudFitToScreen")
                    onActivated: hud.settings.toggleFitScreen()
                }

                // The PDF controls.
                HudDivider { visible: hud.viewer !== null && hud.viewer.isPdf }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isPdf
                    icon: "chevron_left"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudPreviousPage")
                    active: hud.pdf && hud.pdf.currentPage >= 2
                    onActivated: hud.pdf.goToPage(hud.pdf.currentPage - 1)
                }
                Text {
                    objectName: "hudPdfPage"
                    visible: hud.viewer !== null && hud.viewer.isPdf
                    height: 28
                    leftPadding: 4
                    rightPadding: 4
                    verticalAlignment: Text.AlignVCenter
                    text: hud.pdf ? metrics.pageText(hud.pdf.currentPage, hud.pdf.pageCount) : ""
                    color: Colors.white
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isPdf
                    icon: "chevron_right"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudNextPage")
                    active: hud.pdf && hud.pdf.currentPage < hud.pdf.pageCount
                    onActivated: hud.pdf.goToPage(hud.pdf.currentPage + 1)
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isPdf
                    icon: "remove"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudZoomOut")
                    onActivated: hud.pdf.zoomDown()
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isPdf
                    icon: "restart_alt"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudResetZoom")
                    onActivated: hud.pdf.goToPage(hud.pdf.currentPage)
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isPdf
                    icon: "add"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudZoomIn")
                    onActivated: hud.pdf.zoomUp()
                }
                HudButton {
                    visible: hud.viewer !== null && hud.viewer.isPdf
                    icon: "rotate_right"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudRotateRight")
                    onActivated: hud.settings.rotateRight()
                }

                // The media controls, once the detail player exists.
                HudDivider { visible: hud.media && hud.player !== null }
                HudButton {
                    visible: hud.media && hud.player !== null && !metrics.compact
                    icon: "replay_10"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudRewind10")
                    onActivated: metrics.seekBy(hud.player, -10)
                }
                HudButton {
                    objectName: "hudPlayPause"
                    visible: hud.media && hud.player !== null
                    icon: hud.player && hud.player.playing ? "pause" : "play_arrow"
                    iconSize: 28
                    tip: hud.texts.text(hud.player && hud.player.playing ? "hudPause" : "hudPlay")
                    onActivated: hud.viewer.togglePlayback()
                }
                HudButton {
                    visible: hud.media && hud.player !== null && !metrics.compact
                    icon: "forward_10"
                    iconSize: metrics.iconSize
                    tip: hud.texts.text("hudForward10")
                    onActivated: metrics.seekBy(hud.player, 10)
                }
                HudButton {
                    objectName: "hudLoop"
                    visible: hud.media && hud.player !== null && !metrics.narrow
                    icon: hud.player && hud.player.looping ? "repeat_one" : "repeat"
                    color: hud.player && hud.player.looping ? Colors.white : Colors.light(0.38)
                    iconSize: metrics.iconSize
                    tip: hud.texts.text(hud.player && hud.player.looping ? "hudDisableLoop" : "hudEnableLoop")
                    onActivated: metrics.toggleLoop(hud.player)
                }
                HudDivider { visible: hud.media && hud.player !== null && !metrics.narrow }
                Text {
                    objectName: "hudTime"
                    visible: hud.media && hud.player !== null && !metrics.narrow
                    height: 28
                    verticalAlignment: Text.AlignVCenter
                    text: hud.player ? metrics.formatTime(hud.player.duration * hud.progress) + " / " + metrics.formatTime(hud.player.duration) : ""
                    color: Colors.white
                    font.family: Typography.monoFamily
                    font.pixelSize: 12
                }
                HudDivider { visible: hud.media && hud.player !== null }
                Row {
                    id: volume
                    objectName: "hudVolume"
                    visible: hud.media && hud.player !== null
                    readonly property real value: hud.player ? hud.player.volume : hud.viewer.globalVolume
                    height: 28
                    spacing: 4
                    HudButton {
                        icon: volume.value <= 0 ? "volume_off" : (volume.value < 50 ? "volume_down" : "volume_up")
                        iconSize: 18
                        color: Colors.light(0.8)
                        tip: hud.texts.text("hudVolume")
                        onActivated: metrics.tapVolumeIcon(hud.player, volume.value)
                    }
                    Slider {
                        id: volumeSlider
                        visible: !metrics.compact
                        width: 70
                        height: 28
                        from: 0
                        to: 100
                        value: volume.value
                        onMoved: metrics.setVolume(hud.player, value)
                        background: Item {
                            x: volumeSlider.leftPadding
                            width: volumeSlider.availableWidth
                            height: volumeSlider.height
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 2
                                color: Colors.light(0.24)
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: volumeSlider.visualPosition * parent.width
                                height: 2
                                color: Colors.white
                            }
                        }
                        handle: Rectangle {
                            x: volumeSlider.leftPadding + volumeSlider.visualPosition * (volumeSlider.availableWidth - width)
                            y: (volumeSlider.height - height) / 2
                            width: 10
                            height: 10
                            radius: 5
                            color: Colors.white
                        }
                    }
                    WheelHandler {
                        acceptedModifiers: Qt.NoModifier
                        onWheel: event => metrics.wheelVolume(hud.player, volume.value, event.angleDelta.y)
                    }
                }
                QuontaTooltip {
                    visible: hud.media && hud.player !== null && !metrics.narrow
                    width: speed.implicitWidth
                    height: 28
                    message: hud.texts.text("hudPlaybackSpeed")
                    Text {
                        id: speed
                        objectName: "hudSpeed"
                        anchors.centerIn: parent
                        text: hud.player ? metrics.speedText(hud.player.speed > 0 ? hud.player.speed : 1) : ""
                        color: Colors.light(0.8)
                        font.family: Typography.family
                        font.pixelSize: 11
                        font.bold: true
                        TapHandler { onTapped: metrics.cycleSpeed(hud.player) }
                    }
                }
            }
        }
    }

    component HudDivider: Item {
        width: 1
        height: 28
        Rectangle {
            anchors.centerIn: parent
            width: 1
            height: 24
            color: Colors.light(0.2)
        }
    }
}
