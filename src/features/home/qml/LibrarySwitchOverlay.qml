import QtQuick
import QtQuick.Controls.Basic
import Quonta.Localization
import Quonta.Theme

// The veil over the whole page, title bar included, while a library switch runs: a progress
// ring and what is being opened.
Rectangle {
    id: veil

    // The display name of the library being opened; empty when the switch named none.
    property string libraryName

    readonly property var texts: Localization.current

    color: Colors.withAlpha(Colors.black, 0.55)

    // Nothing beneath reacts while the switch runs.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        anchors.centerIn: parent
        spacing: 20
        BusyIndicator {
            id: ring
            anchors.horizontalCenter: parent.horizontalCenter
            running: veil.visible
            contentItem: Item {
                implicitWidth: 36
                implicitHeight: 36
                Canvas {
                    anchors.fill: parent
                    property real turn: 0
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineWidth = 3
                        ctx.lineCap = "round"
                        ctx.strokeStyle = Theme.colorScheme.primary
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
                        ctx.stroke()
                    }
                    // Turned on this thread, not the render thread's: an animator there kept turning once
                    // its sign was hidden, and the whole window drew without end.
                    RotationAnimation on rotation {
                        from: 0
                        to: 360
                        duration: 1000
                        loops: Animation.Infinite
                        running: ring.running
                    }
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: veil.libraryName.length > 0 ? veil.texts.text("homeOpeningLibrary").replace("{name}", veil.libraryName)
                                              : veil.texts.text("homeSwitchingLibrary")
            color: Colors.white
            font.family: Typography.family
            font.pixelSize: 15
            font.weight: Font.Medium
        }
    }
}
