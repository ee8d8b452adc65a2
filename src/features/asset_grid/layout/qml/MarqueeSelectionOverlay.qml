import QtQuick
import Quonta.Theme
import Quonta.AssetGridLayout

// The rubber band around the grid's scroll content: the content goes in as this item's children,
// and while a drag lasts the rectangle is drawn above it, taking no pointer events.
MarqueeSelectionArea {
    id: root

    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        visible: root.active
        x: root.selectionRect.x
        y: root.selectionRect.y
        width: root.selectionRect.width
        height: root.selectionRect.height
        color: Colors.withAlpha(Colors.cardHoverBlue, 0.15)
        border.width: 1
        border.color: Colors.withAlpha(Colors.cardHoverBlue, 0.6)
    }
}
