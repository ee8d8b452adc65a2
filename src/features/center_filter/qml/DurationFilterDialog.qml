pragma ComponentBehavior: Bound
import QtQuick
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Theme

// Duration bounds in seconds, applied 500 ms after the last keystroke (and when the dialog closes
// with an edit pending); text that is no number changes nothing and says so.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind: "Duration"
    readonly property var texts: Localization.current
    property bool invalid: false
    height: 150
    title: texts.text("durationFilterTitle")
    icon: "timer"

    function apply() { dialog.invalid = !valueState.applyDuration(minField.text, maxField.text) }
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
        const start = valueState.durationStart()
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
                objectName: "minDuration"
                width: 124
                placeholderText: dialog.texts.text("valueDialogMin")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: pause.restart()
            }
            Text { height: 34; verticalAlignment: Text.AlignVCenter; text: "-"; color: Theme.current.secondaryTextColor }
            DialogNumberField {
                id: maxField
                objectName: "maxDuration"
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
