import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1400
    height: 900
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    color: "#111318"
    title: "Quonta"

    Label {
        anchors.centerIn: parent
        text: "Quonta"
        color: "#e6e8ee"
        font.pixelSize: 32
    }
}
