import QtQuick
import Quonta.Widgets

// The menu of a pinned kind the bar does not know: one entry saying it is coming; choosing it
// closes the menu.
GlassModalContainer {
    id: menu

    property string text
    signal dismissed()

    width: parent ? parent.width : 240
    height: 56
    borderRadius: 12

    FilterMenuRow {
        x: 4
        y: 4
        width: parent.width - 8
        text: menu.text
        fontSize: 12
        onActivated: menu.dismissed()
    }
}
