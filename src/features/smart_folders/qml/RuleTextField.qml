import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// A dense outlined text field of the rule rows, in the theme's colours.
TextField {
    id: field
    implicitHeight: 36
    leftPadding: 10
    font.family: Typography.family
    font.pixelSize: 13
    color: Theme.colorScheme.onSurface
    placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.45)
    selectionColor: Colors.withAlpha(Theme.colorScheme.primary, 0.4)
    background: Rectangle {
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: field.activeFocus ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.outline, 0.6)
    }
}
