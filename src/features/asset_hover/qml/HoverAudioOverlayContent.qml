pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quonta.AssetGrid
import Quonta.AssetHover
import Quonta.Theme
import Quonta.Widgets

// The open sound box over the whole window: the catcher that takes every pointer movement
// outside the box, and the box beside the card playing the sound on the shared hover player:
// the palette drifting behind, the cover, the stored waveform with the played part, the
// hover-to-scrub strip above it, the volume and the time. The wheel anywhere over the box sets
// the volume.
Item {
    id: content
    objectName: "hoverAudioOverlay"

    property HoverAudioPreviewState overlay: null
    // Handed to every overlay's content; the sound box opens nothing.
    property GridCellActions actions: null
    readonly property alias playback: playback

    anchors.fill: parent
    z: 1000

    // Reads the anchor once the box opened; a second opening does not move it.
    readonly property rect box: overlay ? overlay.boxRect(Qt.size(width, height), overlay.anchor) : Qt.rect(0, 0, 0, 0)
    property real entrance
    NumberAnimation on entrance { from: 0; to: 1; duration: QuontaMotion.durationOf(200); easing.type: Easing.OutQuad }

    HoverAudioPlayback {
        id: playback
        overlay: content.overlay
    }

    Timer {
        id: afterDelivery
        interval: 0
        onTriggered: {
            if (content.overlay && catcher.containsMouse)
                content.overlay.outsideHover(Qt.point(catcher.mouseX, catcher.mouseY))
        }
    }
    MouseArea {
        id: catcher
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPositionChanged: (mouse) => { if (content.overlay) content.overlay.outsideHover(Qt.point(mouse.x, mouse.y)) }
        onEntered: afterDelivery.restart()
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: boxItem
        objectName: "hoverAudioOverlayBox"
        x: content.box.x
        y: content.box.y
        width: content.box.width
        height: content.box.height
        opacity: content.entrance

        BoxShadow {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.7)
            offsetY: 10
            blur: 20
        }

        Rectangle {
            id: corners
            anchors.fill: parent
            radius: 12
            visible: false
        }
        Rectangle {
            id: frame
            anchors.fill: parent
            radius: 12
            color: "#101018"
            clip: true
            // The software scene graph runs no shaders: there the corners of the layers stay square.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: Effects.OpacityMask { maskSource: corners }

          // The whole box: the pointer in it (over any layer) holds it, the wheel anywhere over
          // it sets the volume.
          MouseArea {
            objectName: "hoverAudioCatcher"
            anchors.fill: parent
            hoverEnabled: true
            onEntered: if (content.overlay) content.overlay.overlayEntered()
            onExited: if (content.overlay) content.overlay.overlayExited()
            onPositionChanged: if (content.overlay) content.overlay.overlayEntered()
            // One notch (120) is a scroll of 100; up raises the volume by 4.
            onWheel: (wheel) => playback.wheelVolume(-wheel.angleDelta.y / 1.2)

            AnimatedPaletteBackground {
                anchors.fill: parent
                scope: content.overlay ? content.overlay.scope : null
                assetId: content.overlay ? content.overlay.asset.id : ""
            }

            // Hover scrubbing where no later layer covers the band: above the waveform.
            MouseArea {
                objectName: "hoverAudioScrubBand"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 40
                height: parent.height / 3
                hoverEnabled: true
                cursorShape: Qt.SizeHorCursor
                onPositionChanged: (mouse) => {
                    const p = mapToItem(null, mouse.x, mouse.y)
                    playback.bandHover(Qt.point(p.x, p.y), mouse.x, boxItem.width)
                }
            }

            // The cover.
            Item {
                x: 16
                y: parent.height - 84 - 64
                width: 64
                height: 64
                BoxShadow {
                    anchors.fill: parent
                    radius: 10
                    color: Qt.rgba(0, 0, 0, 0.5)
                    offsetY: 6
                    blur: 12
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.1)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.25)
                    AssetThumbnail {
                        id: cover
                        anchors.fill: parent
                        anchors.margins: 1
                        previewSize: "small"
                        allowOriginal: true
                        borderRadius: 9
                        fillMode: Image.PreserveAspectCrop
                        Component.onCompleted: if (content.overlay) content.overlay.bindThumbnail(cover.sources)
                    }
                }
            }

            // The scrim under the waveform and the row; it takes the pointer from the band.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 80
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                }
            }

            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 44
                height: 48
                WaveformPainter {
                    objectName: "hoverAudioWaveform"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    waveform: playback.waveform
                    progress: playback.progress
                    knob: false
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                    }
                }
            }

            // The row: the volume and the time.
            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                height: 24
                visible: playback.hasPlayer

                Item {
                    id: volumeControl
                    objectName: "hoverAudioVolume"
                    anchors.verticalCenter: parent.verticalCenter
                    width: speaker.width + 8 + 120
                    height: 24
                    readonly property real value: playback.volume
                    MaterialIcon {
                        id: speaker
                        objectName: "hoverAudioMute"
                        anchors.verticalCenter: parent.verticalCenter
                        name: volumeControl.value === 0 ? "volume_off" : "volume_up"
                        size: 20
                        color: "white"
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: playback.toggleMute()
                        }
                    }
                    Item {
                        id: slider
                        objectName: "hoverAudioVolumeSlider"
                        x: speaker.width + 8
                        width: 120
                        height: parent.height
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 2
                            color: Qt.rgba(1, 1, 1, 0.3)
                            Rectangle {
                                width: parent.width * volumeControl.value / 100
                                height: parent.height
                                color: "white"
                            }
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            x: slider.width * volumeControl.value / 100 - 6
                            width: 12
                            height: 12
                            radius: 6
                            color: "white"
                            Rectangle {
                                anchors.centerIn: parent
                                visible: sliderArea.pressed
                                width: 28
                                height: 28
                                radius: 14
                                color: Qt.rgba(1, 1, 1, 0.2)
                            }
                        }
                        MouseArea {
                            id: sliderArea
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            preventStealing: true
                            function apply(x: real) {
                                playback.applyVolume(Math.round(Math.max(0, Math.min(1, x / width)) * 100))
                            }
                            onPressed: (mouse) => apply(mouse.x)
                            onPositionChanged: (mouse) => { if (pressed) apply(mouse.x) }
                        }
                    }
                }

                Text {
                    objectName: "hoverAudioTime"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: playback.timeText
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    style: Text.Raised
                    styleColor: Qt.rgba(0, 0, 0, 0.6)
                }
            }
          }
        }
    }
}
