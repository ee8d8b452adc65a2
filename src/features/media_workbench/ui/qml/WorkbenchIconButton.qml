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
        color: hover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
    }
    MaterialIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 18
        color: Theme.colorScheme.onSurfaceVariant
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: button.clicked() }
}
