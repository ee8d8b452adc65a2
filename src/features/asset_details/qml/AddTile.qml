import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The small outlined tile that opens a section's picker.
Rectangle {
    id: tile
    signal tapped()
    width: 28
    height: 24
    radius: 6
    color: hover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.06) : "transparent"
    border.width: 1
    border.color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.6)
    MaterialIcon { anchors.centerIn: parent; name: "add"; size: 16; color: Theme.colorScheme.onSurfaceVariant }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: tile.tapped() }
}
