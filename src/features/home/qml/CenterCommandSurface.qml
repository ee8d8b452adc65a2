import QtQuick
import Quonta.Theme

// The two rows above the grid: the filter bar over the control bar, on a faint tint with a
// hairline below. Each row is a slot its own feature fills; an empty slot takes no height.
Item {
    id: surface

    property Component filterBar: null
    property Component controlBar: null

    implicitHeight: rows.implicitHeight + 0.5

    Rectangle {
        anchors.fill: parent
        // The primary colour at 1 % over the on-surface colour at 1.4 %.
        color: Qt.tint(Colors.withAlpha(Theme.colorScheme.onSurface, 0.014), Colors.withAlpha(Theme.colorScheme.primary, 0.01))
    }
    Column {
        id: rows
        width: parent.width
        Loader {
            width: parent.width
            active: surface.filterBar !== null
            sourceComponent: surface.filterBar
        }
        Loader {
            width: parent.width
            active: surface.controlBar !== null
            sourceComponent: surface.controlBar
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 0.5
        // The border token at 82 % of its own opacity.
        color: Colors.withAlpha(Theme.tokens.glassBorderColor, Theme.tokens.glassBorderColor.a * 0.82)
    }
}
