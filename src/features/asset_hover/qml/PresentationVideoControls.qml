pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.AssetHover
import Quonta.Playback
import Quonta.Theme
import Quonta.Widgets

// The presentation player's row: position, seek slider, duration, and the volume (not stored).
Item {
    id: root
    objectName: "presentationVideoControls"
    property PresentationController controller: null
    readonly property MpvPlayer player: controller ? controller.player : null
    implicitHeight: 40

    Row {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 12
        Text {
            id: position
            anchors.verticalCenter: parent.verticalCenter
            text: root.controller && root.player ? root.controller.durationText(root.player.position) : "00:00"
            color: Colors.white
            font.family: Typography.monoFamily
            font.pixelSize: 12
        }
        Slider {
            id: seek
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - position.width - duration.width - volumeIcon.width - volume.width - 4 * parent.spacing
            from: 0
            to: root.player && root.player.duration > 0 ? Math.floor(root.player.duration * 1000) : 1
            value: root.player ? Math.max(0, Math.min(to, root.player.position * 1000)) : 0
            onMoved: root.controller.seekTo(Math.floor(value) / 1000)
        }
        Text {
            id: duration
            anchors.verticalCenter: parent.verticalCenter
            text: root.controller && root.player ? root.controller.durationText(root.player.duration) : "00:00"
            color: Colors.white
            font.family: Typography.monoFamily
            font.pixelSize: 12
        }
        MaterialIcon {
            id: volumeIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "volume_up"
            size: 18
            color: Colors.light(0.8)
        }
        Slider {
            id: volume
            anchors.verticalCenter: parent.verticalCenter
            width: 100
            from: 0
            to: 100
            value: root.player ? root.player.volume : 100
            onMoved: root.controller.setPlayerVolume(value)
        }
    }
}
