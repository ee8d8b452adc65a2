import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One round colour swatch of the colour tab; `clear` is the no-colour swatch.
Item {
    id: root

    property color swatchColor: "transparent"
    property bool selected: false
    property bool clear: false
    signal tapped()

    readonly property bool hovered: hover.hovered
    // Relative luminance, for a check mark that stays readable on the swatch.
    readonly property real luminance: 0.2126 * swatchColor.r + 0.7152 * swatchColor.g + 0.0722 * swatchColor.b

    width: 32
    height: 32

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        scale: root.hovered ? 1.15 : 1
        Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(100) } }
        color: root.clear ? "transparent" : root.swatchColor
        border.width: root.selected ? 2.5 : 1
        border.color: root.selected ? Theme.colorScheme.primary
            : root.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.4)
            : Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.5)

        MaterialIcon {
            anchors.centerIn: parent
            visible: root.clear || root.selected
            name: root.clear ? "block" : "check"
            size: 16
            color: root.clear ? "#9E9E9E" : (root.luminance > 0.5 ? "black" : "white")
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.tapped() }
}
