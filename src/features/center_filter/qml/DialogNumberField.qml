import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// A dense filled text field of the value dialogs, outlined in the primary colour while focused.
TextField {
    id: field
    implicitHeight: 34
    leftPadding: 10
    font.family: Typography.family
    font.pixelSize: 13
    color: Theme.colorScheme.onSurface
    placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.45)
    selectionColor: Colors.withAlpha(Theme.colorScheme.primary, 0.4)
    background: Rectangle {
        radius: 8
        color: Colors.withAlpha(Theme.colorScheme.surface, 0.3)
        border.width: 1
        border.color: field.activeFocus ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.outline, 0.5)
    }
}
