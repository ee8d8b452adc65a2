import QtQuick
import Quonta.Localization
import Quonta.Theme

// "Error: " and libmpv's reason when playback did not start.
Rectangle {
    id: root
    property string message: ""
    objectName: "playbackError"
    visible: message !== ""
    width: label.implicitWidth + 32
    height: label.implicitHeight + 16
    radius: 10
    color: Colors.shade(0.7)
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, 560)
        wrapMode: Text.Wrap
        text: Localization.current.text("displayPlaybackError").replace("{error}", root.message)
        color: Colors.white
        font.family: Typography.family
        font.pixelSize: Typography.body
    }
}
