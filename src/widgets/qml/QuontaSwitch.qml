pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// A switch drawn in the theme's colours: the stock one's light track barely tells on from off
// on the dark glass. On: the accent track with the knob at the right; off: a muted track.
Switch {
    id: control
    readonly property var scheme: Theme.colorScheme

    spacing: 8
    // The track itself is the edge: a row's trailing switch lines up with the row's other controls.
    leftPadding: 0
    rightPadding: 0
    topPadding: 4
    bottomPadding: 4
    font.family: Typography.family
    font.pixelSize: Typography.body
    indicator: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 38
        implicitHeight: 22
        radius: 11
        color: control.checked ? control.scheme.primary : Colors.withAlpha(control.scheme.onSurface, 0.16)
        border.width: control.visualFocus ? 2 : 0
        border.color: control.scheme.onSurface
        opacity: control.enabled ? 1 : 0.4
        Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(120) } }
        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: control.checked ? control.scheme.onPrimary : Colors.withAlpha(control.scheme.onSurface, 0.75)
            Behavior on x { NumberAnimation { duration: QuontaMotion.durationOf(120); easing.type: Easing.OutCubic } }
        }
    }
    contentItem: Text {
        // The track is part of the content's width, so the switch is as wide as it needs.
        leftPadding: control.indicator.width + (control.text ? control.spacing : 0)
        text: control.text
        font: control.font
        color: control.scheme.onSurface
        opacity: control.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
