import QtQuick
import Quonta.Theme
import Quonta.AssetGridLayout

// The rubber band around the grid's scroll content: the content goes in as this item's children,
// and while a drag lasts the rectangle and its label are drawn above it, taking no pointer events.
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

    // What the rectangle holds, 20 px above it but never above the overlay's top.
    Rectangle {
        visible: root.active
        x: root.selectionRect.x
        y: Math.max(0, root.selectionRect.y - 20)
        width: label.implicitWidth + 8
        height: label.implicitHeight + 4
        color: Colors.shade(221 / 255)

        Text {
            id: label
            anchors.centerIn: parent
            text: root.statusText
            color: Colors.white
            font.pixelSize: 10
        }
    }
}
