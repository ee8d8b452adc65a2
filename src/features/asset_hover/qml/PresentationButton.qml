import QtQuick
import Quonta.Theme
import Quonta.Widgets

// An icon button of the presentation page with its tooltip (none when `tip` is empty).
Item {
    id: root
    property string icon
    property string tip
    property int iconSize: 22
    signal activated()

    implicitWidth: Math.max(32, iconSize + 14)
    implicitHeight: implicitWidth

    QuontaTooltip {
        anchors.fill: parent
        message: root.tip
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: area.containsMouse ? Colors.light(0.14) : "transparent"
            MaterialIcon {
                anchors.centerIn: parent
                name: root.icon
                size: root.iconSize
                color: Colors.white
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.activated()
            }
        }
    }
}
