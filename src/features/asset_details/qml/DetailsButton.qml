import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A full-width button of the panel: an icon and a label on a fill, or outlined.
Rectangle {
    id: button

    property string icon
    property string label
    property color fill: "transparent"
    property color foreground: Theme.colorScheme.onSurface
    property color outline: "transparent"
    property real iconSize: 15
    signal clicked()

    implicitHeight: 40
    radius: 10
    color: hover.hovered ? Qt.tint(button.fill, Colors.withAlpha(button.foreground, 0.08)) : button.fill
    border.width: button.outline.a > 0 ? 1 : 0
    border.color: button.outline
    Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(150) } }

    Row {
        anchors.centerIn: parent
        spacing: 8
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon.length > 0
            name: button.icon
            size: button.iconSize
            color: button.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            font.family: Typography.family
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: button.foreground
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.clicked()
    }
}
