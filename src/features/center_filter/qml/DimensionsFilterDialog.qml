pragma ComponentBehavior: Bound
import QtQuick
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Theme

// Width and height bounds in pixels, applied 500 ms after the last keystroke (and at once when
// the dialog closes with an edit pending); no bound at all removes the chip.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind: "Dimensions"
    readonly property var texts: Localization.current
    height: 200
    title: texts.text("dimensionsFilterTitle")
    icon: "aspect_ratio"

    function apply() { valueState.applyDimensions(dialog.minWidth.text, dialog.maxWidth.text, dialog.minHeight.text, dialog.maxHeight.text) }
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
        const start = valueState.dimensionsStart()
        dialog.minWidth.text = start[0]
        dialog.maxWidth.text = start[1]
        dialog.minHeight.text = start[2]
        dialog.maxHeight.text = start[3]
    }

    component BoundsRow: Row {
        id: line
        property string caption
        property alias min: minField
        property alias max: maxField
        spacing: 8
        Text {
            width: 50
            height: 34
            verticalAlignment: Text.AlignVCenter
            text: line.caption
            font.family: Typography.family
            font.pixelSize: 13
            color: Theme.colorScheme.onSurface
        }
        DialogNumberField {
            id: minField
            width: 88
            placeholderText: dialog.texts.text("valueDialogMin")
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: pause.restart()
        }
        Text { height: 34; verticalAlignment: Text.AlignVCenter; text: "-"; color: Theme.current.secondaryTextColor }
        DialogNumberField {
            id: maxField
            width: 88
            placeholderText: dialog.texts.text("valueDialogMax")
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: pause.restart()
        }
    }
    readonly property DialogNumberField minWidth: widthRow.min
    readonly property DialogNumberField maxWidth: widthRow.max
    readonly property DialogNumberField minHeight: heightRow.min
    readonly property DialogNumberField maxHeight: heightRow.max
    Column {
        width: parent.width
        spacing: 10
        BoundsRow { id: widthRow; objectName: "widthRow"; caption: dialog.texts.text("dimensionsFilterWidth") }
        BoundsRow { id: heightRow; objectName: "heightRow"; caption: dialog.texts.text("dimensionsFilterHeight") }
    }
}
