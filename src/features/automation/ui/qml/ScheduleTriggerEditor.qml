pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor

// A schedule's interval, anchor and missed-run policy. The fields keep what is typed: they take
// the draft's values when the trigger becomes a schedule, and every change writes the whole
// schedule back.
Column {
    id: editor

    property RuleEditorState state: null
    property int triggerIndex: 0
    property string interval
    property string unit
    property string anchor
    property string misfire
    readonly property var texts: Localization.current
    function text(key) { return texts.select("automationEditorLabel", key) }
    readonly property var units: ["minutes", "hours", "days"]
    readonly property var policies: ["skip", "run_once"]
    property string chosenUnit: ""
    // The trigger is a schedule: the fields take its values as it becomes one.
    property bool active: false
    onActiveChanged: if (active) takeDraft()
    function takeDraft() {
        chosenUnit = unit
        intervalField.text = interval
        anchorField.text = anchor
    }

    function emit(policy) {
        editor.state.setSchedule(editor.triggerIndex, intervalField.text, editor.chosenUnit, anchorField.text, policy)
    }

    spacing: 4
    Component.onCompleted: if (active) takeDraft()

    Row {
        width: parent.width
        spacing: 12
        Column {
            width: (parent.width - 12) / 2
            spacing: 4
            Text {
                text: editor.text("every")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            RuleTextField {
                id: intervalField
                objectName: "scheduleInterval"
                width: parent.width
                inputMethodHints: Qt.ImhDigitsOnly
                onTextEdited: editor.emit("")
            }
        }
        Column {
            width: (parent.width - 12) / 2
            spacing: 4
            Item { width: 1; height: 16 }
            RuleChoice {
                objectName: "scheduleUnit"
                width: parent.width
                height: 36
                model: editor.units.map(u => editor.text(u))
                currentIndex: editor.units.indexOf(editor.chosenUnit)
                onActivated: index => {
                    editor.chosenUnit = editor.units[index]
                    editor.emit("")
                }
            }
        }
    }
    Item { width: 1; height: 8 }
    Text {
        text: editor.text("utcAnchor")
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
    }
    RuleTextField {
        id: anchorField
        objectName: "scheduleAnchor"
        width: parent.width
        onTextEdited: editor.emit("")
    }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: editor.text("utcNote")
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
    }
    Item { width: 1; height: 8 }
    Text {
        text: editor.text("afterClosed")
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
    }
    RuleChoice {
        objectName: "scheduleMisfire"
        width: parent.width
        height: 36
        model: [editor.text("skipMissed"), editor.text("runOnce")]
        currentIndex: editor.policies.indexOf(editor.misfire)
        onActivated: index => editor.emit(editor.policies[index])
    }
}
