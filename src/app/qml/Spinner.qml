import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// An indeterminate circular progress indicator.
Item {
    id: root

    property color color: Colors.startupAccent
    property real strokeWidth: 4
    property bool running: visible

    implicitWidth: 36
    implicitHeight: 36

    WindowShape {
        id: arc
        anchors.fill: parent
        RotationAnimation on rotation {
            running: root.running
            from: 0; to: 360
            duration: 1100
            loops: Animation.Infinite
        }
        // qmllint disable unqualified
        sourceComponent: Shape {
            ShapePath {
                strokeColor: root.color
                strokeWidth: root.strokeWidth
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: root.width / 2; centerY: root.height / 2
                    radiusX: (root.width - root.strokeWidth) / 2; radiusY: (root.height - root.strokeWidth) / 2
                    startAngle: -90; sweepAngle: 270
                }
            }
        }
        // qmllint enable unqualified
    }
}
