import QtQuick
import Quonta.Theme

// A plain message along the bottom of the window for a few seconds.
Rectangle {
    id: toast

    property var scheme
    function show(message) {
        label.text = message
        toast.opacity = 1
        hideTimer.restart()
    }

    objectName: "onboardingToast"
    readonly property string message: opacity > 0 ? label.text : ""
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 48, label.implicitWidth + 48)
    height: label.implicitHeight + 28
    radius: 8
    color: scheme.isDark ? Colors.inverseSurfaceDark : Colors.inverseSurfaceLight
    opacity: 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.parent ? toast.parent.width - 96 : implicitWidth)
        wrapMode: Text.Wrap
        color: toast.scheme.isDark ? Colors.inverseOnSurfaceDark : Colors.inverseOnSurfaceLight
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: toast.opacity = 0
    }
}
