import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A compact icon button of the workbench's header, with its tooltip.
QuontaTooltip {
    id: button

    property string icon
    property string tip
    signal clicked()

    message: tip
    width: 30
    height: 30
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: area.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
    }
    MaterialIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 18
        color: Theme.colorScheme.onSurfaceVariant
    }
    // A click however long it is held: a tap's time limit would drop a slow one.
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
