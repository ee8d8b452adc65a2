import QtQuick
import Quonta.Theme

// While a picture decodes: a quiet box in the given colour or the highest surface.
Rectangle {
    id: box
    property color fill: "transparent"
    readonly property color base: fill.a > 0 ? fill : Theme.colorScheme.surfaceContainerHighest
    radius: 8
    color: base
    border.width: 1
    border.color: {
        const c = fill.a > 0 ? fill : Theme.colorScheme.outline
        return Qt.rgba(c.r, c.g, c.b, 0.12)
    }
}
