import QtQuick
import Quonta.Theme
import Quonta.Localization

// One property the selection shares: its label and the shared value, "Multiple values" when the
// assets disagree, "Empty" when none carries it.
Rectangle {
    id: field

    property string label
    property string value
    property bool multiple: false
    property bool multiLine: false
    readonly property var texts: Localization.current

    width: parent ? parent.width : 0
    height: content.height + 16
    radius: 6
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.025)
    border.width: 0.7
    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1)

    Column {
        id: content
        x: 10
        y: 8
        width: field.width - 20
        spacing: 2
        Text {
            text: field.label
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.5)
            font.family: Typography.family
            font.pixelSize: 10
        }
        Text {
            objectName: "batchPropertyValue"
            width: content.width
            text: field.multiple ? field.texts.text("batchEditMultipleValues")
                  : field.value !== "" ? field.value : field.texts.text("batchEditEmpty")
            color: Colors.withAlpha(Theme.colorScheme.onSurface, field.multiple || field.value === "" ? 0.45 : 0.88)
            font.family: Typography.family
            font.pixelSize: 12
            font.italic: field.multiple || field.value === ""
            wrapMode: field.multiLine ? Text.Wrap : Text.NoWrap
            maximumLineCount: field.multiLine ? 3 : 1
            elide: Text.ElideRight
        }
    }
}
