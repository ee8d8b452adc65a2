pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Theme

// File size bounds in KB, MB or GB (powers of 1024): typed numbers apply 500 ms after the last
// keystroke, a unit change at once; text that is no number changes nothing and says so.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind: "FileSize"
    readonly property var texts: Localization.current
    readonly property var units: ["KB", "MB", "GB"]
    property string unit: "MB"
    property bool invalid: false
    height: 196
    title: texts.text("valueDialogFilterBy").replace("{label}", texts.text("fileSizeFilterChip"))
    icon: "sd_card"

    function apply() { dialog.invalid = !valueState.applyFileSize(dialog.unit, minField.text, maxField.text) }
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
        const start = valueState.fileSizeStart()
        unit = start[0]
        minField.text = start[1]
        maxField.text = start[2]
    }

    Column {
        width: parent.width
        spacing: 8
        Row {
            spacing: 8
            Text {
                height: 34
                verticalAlignment: Text.AlignVCenter
                text: dialog.texts.text("fileSizeFilterUnit")
                font.family: Typography.family
                font.pixelSize: 13
                color: Theme.colorScheme.onSurface
            }
            ComboBox {
                id: unitBox
                objectName: "sizeUnit"
                width: 84
                height: 34
                model: dialog.units.map(u => dialog.texts.select("smartFolderUnit", u))
                currentIndex: dialog.units.indexOf(dialog.unit)
                font.family: Typography.family
                font.pixelSize: 13
                onActivated: index => {
                    dialog.unit = dialog.units[index]
                    dialog.apply()
                }
            }
        }
        Row {
            spacing: 8
            DialogNumberField {
                id: minField
                objectName: "minSize"
                width: 124
                placeholderText: dialog.texts.text("valueDialogMin")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: pause.restart()
            }
            Text { height: 34; verticalAlignment: Text.AlignVCenter; text: "-"; color: Theme.current.secondaryTextColor }
            DialogNumberField {
                id: maxField
                objectName: "maxSize"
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
