pragma ComponentBehavior: Bound
import QtQuick
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Widgets

// A text searched in the descriptions: typing applies 500 ms after the last keystroke (and when
// the dialog closes with an edit pending), "Exact Match" at once; an empty text removes the chip.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind: "Description"
    readonly property var texts: Localization.current
    height: 150
    title: texts.text("textFilterTitle")
    icon: "notes"

    function apply() { valueState.applyText(field.text, exact.checked) }
    function flush() {
        if (pause.running) {
            pause.stop()
            apply()
        }
    }

    ValueDialogState {
        id: valueState
        scope: dialog.scope
        kind: dialog.kind
    }
    Timer {
        id: pause
        interval: 500
        onTriggered: dialog.apply()
    }
    Component.onCompleted: {
        const start = valueState.textStart()
        field.text = start["text"]
        exact.checked = start["exact"]
    }
    Column {
        width: parent.width
        spacing: 8
        DialogNumberField {
            id: field
            objectName: "descriptionText"
            width: parent.width
            placeholderText: dialog.texts.text("textFilterHint")
            onTextEdited: pause.restart()
        }
        QuontaCheckBox {
            id: exact
            objectName: "exactMatch"
            text: dialog.texts.text("textFilterExact")
            onToggled: {
                pause.stop()
                dialog.apply()
            }
        }
    }
}
