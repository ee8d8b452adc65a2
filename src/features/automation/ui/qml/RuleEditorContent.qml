pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor

// The builder: WHEN (the triggers, any of which starts the rule), IF (the conditions the assets
// must meet) and THEN (the actions, in order), in one scrolling column.
Flickable {
    id: content
    objectName: "ruleEditorContent"

    property RuleEditorState state: null
    readonly property var texts: Localization.current
    function label(key) { return texts.select("automationEditorLabel", key) }

    clip: true
    contentWidth: width
    contentHeight: steps.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: steps
        width: content.width - 12
        spacing: 14

        RuleEditorStepSection {
            objectName: "ruleEditorWhen"
            width: parent.width
            number: 1
            accent: Colors.cardHoverBlue
            title: content.label("when")
            subtitle: content.label("whenSubtitle")
            buttonLabel: content.label("addTrigger")
            buttonName: "ruleEditorAddTrigger"
            onButtonTapped: content.state.chooseTrigger(-1)

            Column {
                width: parent.width
                spacing: 8
                Repeater {
                    model: content.state ? content.state.triggers : null
                    delegate: Column {
                        id: triggerItem
                        required property string draftId
                        required property int triggerIndex
                        required property string label
                        required property bool available
                        required property bool schedule
                        required property string interval
                        required property string unit
                        required property string anchor
                        required property string misfire
                        required property bool takesOrigin
                        required property string origin
                        required property string issue
                        width: parent.width
                        spacing: 8
                        RuleEditorLogicDivider {
                            width: parent.width
                            visible: triggerItem.triggerIndex > 0
                            label: content.label("or")
                        }
                        AutomationTriggerCard {
                            width: parent.width
                            state: content.state
                            triggerIndex: triggerItem.triggerIndex
                            label: triggerItem.label
                            available: triggerItem.available
                            schedule: triggerItem.schedule
                            interval: triggerItem.interval
                            unit: triggerItem.unit
                            anchor: triggerItem.anchor
                            misfire: triggerItem.misfire
                            takesOrigin: triggerItem.takesOrigin
                            origin: triggerItem.origin
                            issue: triggerItem.issue
                            removable: content.state !== null && content.state.triggers.count > 1
                        }
                    }
                }
                Text {
                    objectName: "ruleEditorTriggerProblems"
                    visible: content.state !== null && content.state.triggerSetIssues
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: content.label("resolveTriggers")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.error
                }
            }
        }

        RuleEditorStepSection {
            objectName: "ruleEditorIf"
            width: parent.width
            number: 2
            accent: Colors.warning
            title: content.label("if")
            subtitle: content.label("ifSubtitle")

            buttonLabel: content.label("addCondition")
            buttonName: "ruleEditorAddCondition"
            onButtonTapped: content.state.addCondition()

            // The smart folders' own rows, over this draft's conditions.
            SmartFolderEditor {
                id: conditionEditor
                scope: content.state ? content.state.scope : null
                Component.onCompleted: { if (content.state) content.state.attachConditionEditor(conditionEditor) }
            }
            Column {
                width: parent.width
                spacing: 6
                Text {
                    visible: content.state !== null && content.state.conditionRows.count === 0
                    text: content.state ? content.state.conditionSummary : ""
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.colorScheme.onSurfaceVariant
                }
                Repeater {
                    model: content.state ? content.state.conditionRows : null
                    delegate: SmartFolderRuleRow {
                        width: parent.width
                        editor: conditionEditor
                    }
                }
            }
        }

        RuleEditorStepSection {
            objectName: "ruleEditorThen"
            width: parent.width
            number: 3
            accent: Colors.success
            title: content.label("then")
            subtitle: content.label("thenSubtitle")
            buttonLabel: content.label("addAction")
            buttonName: "ruleEditorAddAction"
            onButtonTapped: content.state.addAction()

            Column {
                width: parent.width
                spacing: 8
                Repeater {
                    model: content.state ? content.state.actions : null
                    delegate: ActionSummaryRow {
                        width: parent.width
                        state: content.state
                    }
                }
            }
        }
    }
}
