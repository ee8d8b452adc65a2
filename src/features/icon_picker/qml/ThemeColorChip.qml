import QtQuick
import Quonta.Theme

// A theme colour key as a chip: its colour dot and its label.
Rectangle {
    id: root

    property color chipColor
    property string label
    property bool selected: false
    signal tapped()

    readonly property bool hovered: hover.hovered
    readonly property var scheme: Theme.colorScheme

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    radius: 8
    color: selected ? Colors.withAlpha(scheme.primary, 0.2)
        : hovered ? Colors.withAlpha(scheme.surfaceContainerHighest, 0.5)
        : Colors.withAlpha(scheme.surfaceContainer, 0.5)
    border.width: selected ? 1.5 : 1
    border.color: selected ? scheme.primary
        : hovered ? Colors.withAlpha(scheme.onSurface, 0.2) : Colors.withAlpha(scheme.outlineVariant, 0.3)
    Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(100) } }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: root.chipColor
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.24)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font.family: Typography.family
            font.pixelSize: 11
            font.weight: root.selected ? 700 : 500
            color: root.selected ? root.scheme.primary : root.scheme.onSurface
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.tapped() }
}
