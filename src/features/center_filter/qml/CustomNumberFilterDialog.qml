pragma ComponentBehavior: Bound
import QtQuick
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Theme

// A number custom field of the shown tag group: its bounds apply 500 ms after the last keystroke
// (and when the dialog closes with an edit pending); text that is no number changes nothing and
// says so; two empty bounds remove the chip.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind
    property string fieldName
    readonly property var texts: Localization.current
    property bool invalid: false
    height: 130
    title: texts.text("valueDialogFilterBy").replace("{label}", fieldName)
    icon: "numbers"

    function apply() { dialog.invalid = !valueState.applyCustomNumber(minField.text, maxField.text) }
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
        fieldName: dialog.fieldName
    }
    Timer {
        id: pause
        interval: 500
        onTriggered: dialog.apply()
    }
    Component.onCompleted: {
        const start = valueState.customNumberStart()
        minField.text = start[0]
        maxField.text = start[1]
    }
    Column {
        width: parent.width
        spacing: 6
        Row {
            spacing: 8
            DialogNumberField {
                id: minField
                objectName: "customMin"
                width: 124
                placeholderText: dialog.texts.text("valueDialogMin")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: pause.restart()
            }
            Text { height: 34; verticalAlignment: Text.AlignVCenter; text: "-"; color: Theme.current.secondaryTextColor }
            DialogNumberField {
                id: maxField
                objectName: "customMax"
                width: 124
                placeholderText: dialog.texts.text("valueDialogMax")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: pause.restart()
            }
        }
        Text {
            visible: dialog.invalid
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.texts.text("valueDialogInvalidNumber")
            font.family: Typography.family
            font.pixelSize: 11
            color: Theme.colorScheme.error
        }
    }
}
