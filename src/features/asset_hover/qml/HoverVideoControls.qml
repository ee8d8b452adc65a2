import QtQuick
import Quonta.AssetHover
import Quonta.Widgets

// The video box's row: play or pause, the speaker and its slider (the global preview volume;
// the box stays open while the pointer is on them; the wheel there changes the volume), and the
// time. Nothing while the shared player is gone.
Item {
    id: controls
    objectName: "hoverVideoControls"

    property HoverVideoPlayback playback: null
    property HoverImageOverlayState overlay: null

    visible: playback !== null && playback.hasPlayer
    height: 24

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        MaterialIcon {
            objectName: "hoverVideoPlayPause"
            anchors.verticalCenter: parent.verticalCenter
            name: controls.playback && controls.playback.playing ? "pause" : "play_arrow"
            size: 22
            color: "white"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (controls.playback) controls.playback.togglePlay()
            }
        }

        Item {
            id: volumeControl
            objectName: "hoverVideoVolume"
            anchors.verticalCenter: parent.verticalCenter
            width: speaker.width + 8 + 120
            height: 24
            readonly property real value: controls.playback ? controls.playback.volume : 100

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onEntered: if (controls.overlay) controls.overlay.interactionStarted()
                onExited: if (controls.overlay) controls.overlay.interactionEnded()
                // Up raises it: one notch is a scroll of 100, a tenth of it in volume.
                onWheel: (wheel) => {
                    wheel.accepted = true
                    if (controls.playback)
                        controls.playback.wheelVolume(-wheel.angleDelta.y / 1.2)
                }
            }
            MaterialIcon {
                id: speaker
                anchors.verticalCenter: parent.verticalCenter
                name: volumeControl.value === 0 ? "volume_off" : "volume_up"
                size: 18
                color: "white"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (controls.playback) controls.playback.toggleMute()
                }
            }
            Item {
                id: slider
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
                    x: slider.width * volumeControl.value / 100 - 4
                    width: 8
                    height: 8
                    radius: 4
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    preventStealing: true
                    function apply(x: real) {
                        if (controls.playback)
                            controls.playback.applyVolume(Math.round(Math.max(0, Math.min(1, x / width)) * 100))
                    }
                    onPressed: (mouse) => apply(mouse.x)
                    onPositionChanged: (mouse) => { if (pressed) apply(mouse.x) }
                }
            }
        }
    }

    Text {
        objectName: "hoverVideoTime"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: controls.playback ? controls.playback.timeText : ""
        color: "white"
        font.pixelSize: 11
        font.weight: Font.DemiBold
        style: Text.Raised
        styleColor: Qt.rgba(0, 0, 0, 0.6)
    }
}
