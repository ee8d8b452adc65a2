import QtQuick
import Quonta.AssetHover
import Quonta.Widgets

// The box's row for an animated picture: play or pause, and the time, over its playback scope.
Item {
    id: controls
    objectName: "hoverAnimatedControls"

    property HoverVideoPlayback playback: null

    visible: playback !== null && playback.animated
    height: 24

    MaterialIcon {
        objectName: "hoverAnimatedPlayPause"
        anchors.left: parent.left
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

    Text {
        objectName: "hoverAnimatedTime"
        anchors.left: parent.left
        anchors.leftMargin: 22 + 12
        anchors.verticalCenter: parent.verticalCenter
        text: controls.playback ? controls.playback.timeText : ""
        color: "white"
        font.pixelSize: 11
        font.weight: Font.DemiBold
        style: Text.Raised
        styleColor: Qt.rgba(0, 0, 0, 0.6)
    }
}
