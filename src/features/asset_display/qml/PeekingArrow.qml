pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One side arrow: a 140 x 250 box whose frosted circle slides in from its edge and fades in
// while the pointer is over the box; a click anywhere in the box steps.
Item {
    id: root

    property string icon
    property bool leftEdge: true
    signal activated()

    width: 140
    height: 250

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }

    GlassModalContainer {
        id: circle
        width: 54
        height: 54
        borderRadius: 27
        blurSigma: 8
        surfaceColor: Colors.light(0.08)
        showAmbientGlow: false
        anchors.verticalCenter: parent.verticalCenter
        x: (root.leftEdge ? 20 : root.width - 20 - width) + (area.containsMouse ? 0 : (root.leftEdge ? -width / 2 : width / 2))
        opacity: area.containsMouse ? 1 : 0
        Behavior on x { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 250 } }
        MaterialIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 30
            color: Colors.white
        }
    }
}
