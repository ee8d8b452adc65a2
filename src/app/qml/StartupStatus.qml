import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Quonta.Localization
import Quonta.Theme

// The start-up status while the first-launch question is open ("Loading...") or failed
// ("Error" with Retry). Its colours are fixed: no library theme is known yet.
Rectangle {
    id: root

    property bool isError: false
    signal retry()

    readonly property color errorColor: Colors.startupError
    readonly property var texts: Localization.current

    color: Colors.startupBackground

    Column {
        anchors.centerIn: parent
        width: Math.min(360, root.width - 64)
        spacing: 0

        Spinner {
            visible: !root.isError
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            strokeWidth: 2.5
            color: Colors.startupAccent
        }
        Item {
            visible: root.isError
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: root.errorColor
                    strokeWidth: 3
                    fillColor: "transparent"
                    PathAngleArc { centerX: 18; centerY: 18; radiusX: 15; radiusY: 15; startAngle: 0; sweepAngle: 360 }
                }
            }
            Rectangle { x: 16.5; y: 9; width: 3; height: 11; radius: 1.5; color: root.errorColor }
            Rectangle { x: 16.5; y: 23; width: 3; height: 3; radius: 1.5; color: root.errorColor }
        }
        Item { width: 1; height: 18 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.isError ? root.texts.text("error") : root.texts.text("loading")
            color: Colors.white
            font.family: Typography.family
            font.pixelSize: Typography.title
            font.weight: 500
        }
        Item { width: 1; height: 18; visible: root.isError }
        Button {
            id: retryButton
            visible: root.isError
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u21BB  " + root.texts.text("retry")
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            font.weight: 500
            leftPadding: 24
            rightPadding: 24
            topPadding: 10
            bottomPadding: 10
            contentItem: Text {
                text: retryButton.text
                font: retryButton.font
                color: Colors.black
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { radius: 20; color: retryButton.hovered ? Qt.lighter(Colors.startupAccent, 1.08) : Colors.startupAccent }
            onClicked: root.retry()
        }
    }
}
