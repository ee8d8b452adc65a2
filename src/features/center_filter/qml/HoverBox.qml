import QtQuick
import Quonta.Widgets

// The kit's hover feedback around content laid out against the box's own size: the kit element
// sizes itself to its children, so children anchored to it would size it by themselves. Give the
// box a width and a height.
QuontaHoverable {
    id: box

    default property alias body: inner.data

    content: Item {
        id: inner
        width: box.width
        height: box.height
    }
}
