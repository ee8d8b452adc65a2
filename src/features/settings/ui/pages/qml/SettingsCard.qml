import QtQuick
import Quonta.Theme

// A bordered group of rows; it takes no space when the search hides every row in it.
Rectangle {
    id: card

    default property alias rows: column.data
    readonly property bool hasRows: column.implicitHeight > 0

    visible: hasRows
    height: hasRows ? column.implicitHeight + 8 : 0
    radius: 10
    color: Theme.isDark ? Colors.light(0.03) : Colors.shade(0.02)
    border.width: 1
    border.color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08)

    Column {
        id: column
        x: 14
        y: 4
        width: card.width - 28
    }
}
