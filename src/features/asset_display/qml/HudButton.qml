import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One icon button of the heads-up bar, its tooltip above it; while not `active` it is disabled.
Item {
    id: root
    property string icon
    property string tip
    property bool active: true
    signal activated()
    property color color: Colors.white
    property int iconSize: 22

    implicitWidth: iconSize + 14
    implicitHeight: iconSize + 14
    opacity: active ? 1 : 0.38

    QuontaTooltip {
        anchors.fill: parent
        message: root.tip
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: area.containsMouse && root.active ? Colors.light(0.12) : "transparent"
            MaterialIcon {
                anchors.centerIn: parent
                name: root.icon
                size: root.iconSize
                color: root.color
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: root.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: if (root.active) root.activated()
            }
        }
    }
}
