pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor

// The selected node's part of the draft, edited as in the builder: a trigger's card, the
// conditions' rule rows, or an action's row with its moves and removal.
Item {
    id: inspector

    property RuleEditorState state: null
    property int kind: -1
    property int index: 0
    readonly property var texts: Localization.current
    signal closeRequested()
    function label(key) { return texts.select("automationEditorLabel", key) }

    // Over the canvas's edge: what the canvas draws past it stays behind.
    Rectangle {
        anchors.fill: parent
        color: Theme.colorScheme.surface
    }

    QuontaTooltip {
        id: closeTip
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        message: inspector.label("close")
        QuontaButton {
            objectName: "flowInspectorClose"
            variant: QuontaButton.Variant.Text
            icon: "close"
            leftPadding: 8
            rightPadding: 8
            action: () => inspector.closeRequested()
        }
    }

    SmartFolderEditor {
        id: conditionEditor
        scope: inspector.state ? inspector.state.scope : null
        Component.onCompleted: { if (inspector.state) inspector.state.attachConditionEditor(conditionEditor) }
    }

    Flickable {
        anchors.top: closeTip.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        x: 12
        width: parent.width - 24
        clip: true
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: body
            width: parent.width - 8
            spacing: 8
            Repeater {
                model: inspector.kind === 0 && inspector.state ? inspector.state.triggers : null
                delegate: Item {
                    id: triggerItem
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
                    visible: triggerIndex === inspector.index
                    width: body.width
                    height: visible ? card.height : 0
                    AutomationTriggerCard {
                        id: card
                        width: parent.width
                        state: inspector.state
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
                        removable: inspector.state !== null && inspector.state.triggers.count > 1
                    }
                }
            }
            Column {
                visible: inspector.kind === 1
                width: body.width
                spacing: 6
                Text {
                    visible: inspector.state !== null && inspector.state.conditionRows.count === 0
                    text: inspector.state ? inspector.state.conditionSummary : ""
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.colorScheme.onSurfaceVariant
                }
                Repeater {
                    model: inspector.kind === 1 && inspector.state ? inspector.state.conditionRows : null
                    delegate: SmartFolderRuleRow {
                        width: body.width
                        editor: conditionEditor
                    }
                }
                QuontaButton {
                    objectName: "flowAddCondition"
                    variant: QuontaButton.Variant.Text
                    icon: "add"
                    label: inspector.label("addCondition")
                    action: () => inspector.state.addCondition()
                }
            }
            Repeater {
                model: inspector.kind === 2 && inspector.state ? inspector.state.actions : null
                delegate: ActionSummaryRow {
                    visible: actionIndex === inspector.index
                    height: visible ? implicitHeight : 0
                    width: body.width
                    state: inspector.state
                }
            }
        }
    }
}
