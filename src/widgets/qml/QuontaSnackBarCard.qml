import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets

// The toast card, across the bottom of the window 40 above its edge; only the card itself
// takes the pointer. It fades in while it slides up from one card height below, once.
Item {
    id: root

    property var theme
    property string message
    property string actionLabel
    property bool hasAction: false

    readonly property color accent: theme.accentColor
    readonly property int duration: QuontaMotion.durationOf(300)

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 40
    height: frame.height + 40
    z: 1000

    Item {
        id: slot
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        width: frame.width
        height: frame.height
        opacity: 0

        transform: Translate { id: slide; y: frame.height }

        // Two shadows: a dark drop and an accent glow.
        BoxShadow { color: Colors.shade(0.4); blur: 24; spread: -2; offsetY: 10; radius: 16 }
        BoxShadow {
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.2)
            blur: 12; spread: -4; offsetY: 4; radius: 16
        }

        GlassModalContainer {
            id: frame
            readonly property real buttonSpace: root.hasAction ? 12 + button.implicitWidth : 0
            width: Math.min(360, 4 + 12 + label.implicitWidth + buttonSpace + 32, root.width - 48)
            height: row.implicitHeight + 28
            borderRadius: 16
            blurSigma: 20
            showAmbientGlow: true
            borderColor: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.6)
            surfaceColor: root.theme.isDark ? Colors.withAlpha(Colors.toastDark, 0.98) : Colors.light(0.98)

            Row {
                id: row
                x: 16
                y: 14
                spacing: 12
                width: frame.width - 32

                Rectangle {
                    id: mark
                    anchors.verticalCenter: parent.verticalCenter
                    width: 4
                    height: 16
                    radius: 2
                    color: root.accent
                }
                Text {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    width: frame.width - 32 - mark.width - row.spacing - frame.buttonSpace
                    text: root.message
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 600
                    color: root.theme.primaryTextColor
                }
                Button {
                    id: button
                    visible: root.hasAction
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 0
                    bottomPadding: 0
                    text: root.actionLabel
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 700
                    contentItem: Text {
                        text: button.text
                        font: button.font
                        color: root.accent
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {}
                    onClicked: QuontaSnackBar.triggerAction()
                }
            }
        }
    }

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: slot; property: "opacity"; from: 0; to: 1; duration: root.duration
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
        }
        NumberAnimation {
            target: slide; property: "y"; from: frame.height; to: 0; duration: root.duration
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
        }
    }
}
