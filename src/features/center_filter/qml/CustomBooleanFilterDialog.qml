pragma ComponentBehavior: Bound
import QtQuick
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Widgets

// A yes/no custom field of the shown tag group: "Yes" or "No" replaces the chip at once, "Any"
// removes it.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind
    property string fieldName
    readonly property var texts: Localization.current
    property string choice: "any"
    height: 110
    title: texts.text("valueDialogFilterBy").replace("{label}", fieldName)
    icon: "toggle_on"

    function flush() {}

    ValueDialogState {
        id: valueState
        scope: dialog.scope
        kind: dialog.kind
        fieldName: dialog.fieldName
    }
    Component.onCompleted: choice = valueState.customBooleanStart()

    QuontaSegmentedChoice {
        objectName: "customBoolean"
        width: parent.width
        segments: [
            { value: "any", label: dialog.texts.text("customFilterAny"), icon: "" },
            { value: "yes", label: dialog.texts.text("customFilterYes"), icon: "" },
            { value: "no", label: dialog.texts.text("customFilterNo"), icon: "" }
        ]
        selected: [dialog.choice]
        onSelectionChanged: selection => {
            if (selection.length === 0)
                return
            dialog.choice = selection[0]
            valueState.applyCustomBoolean(dialog.choice)
        }
    }
}
