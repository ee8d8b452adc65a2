import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.ExportConversion

// A number field of the form: its label, digits only and values from 1 to `maximum` while
// typing (a refused edit keeps the text before it), and "1–maximum" under it.
Item {
    id: field

    required property ExportOptionsState state
    property string label
    property string text
    property int maximum: 1
    property bool enabledField: true
    signal edited(string text)

    // Its own width, never its children's (they follow it).
    implicitWidth: 120
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: field.width
        spacing: 4

        Text {
            text: field.label
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.current.secondaryTextColor
        }
        TextField {
            id: input
            objectName: "exportField_" + field.label
            width: field.width
            enabled: field.enabledField
            text: field.text
            selectByMouse: true
            inputMethodHints: Qt.ImhDigitsOnly
            padding: 8
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.current.primaryTextColor
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: input.activeFocus ? Theme.colorScheme.primary
                    : Theme.colorScheme.outlineVariant.a > 0 ? Theme.colorScheme.outlineVariant : Theme.colorScheme.onBackground
            }
            property string accepted: field.text
            onTextEdited: {
                if (field.state.accepts(text, field.maximum)) {
                    accepted = text
                    field.edited(text)
                } else {
                    const at = Math.max(0, cursorPosition - (text.length - accepted.length))
                    text = accepted
                    cursorPosition = Math.min(at, text.length)
                }
            }
            onTextChanged: if (field.state.accepts(text, field.maximum)) accepted = text
        }
        Text {
            text: "1–" + field.maximum
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Theme.current.secondaryTextColor
        }
    }
}
