pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor

// One trigger of the WHEN step: its kind (a tap chooses another), the remove button (not for the
// only trigger), a schedule's editor and the catalogue's issues with the trigger.
Rectangle {
    id: card

    property RuleEditorState state: null
    property int triggerIndex: 0
    property string label
    property bool available: true
    property bool schedule: false
    property string interval
    property string unit
    property string anchor
    property string misfire
    property bool takesOrigin: false
    property string origin: "any_event"
    readonly property var origins: ["any_event", "root_event_only", "automation_derived_only"]
    property string issue
    property bool removable: false
    readonly property var texts: Localization.current
    function text(key) { return texts.select("automationEditorLabel", key) }

    objectName: "ruleEditorTrigger_" + triggerIndex
    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: 10
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.04)
    border.width: 1
    border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.3)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(36, titles.implicitHeight)
            MaterialIcon {
                id: bolt
                anchors.verticalCenter: parent.verticalCenter
                name: "bolt"
                size: 20
                color: Theme.colorScheme.primary
            }
            Column {
                id: titles
                anchors.left: bolt.right
                anchors.leftMargin: 10
                anchors.right: remove.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "ruleEditorTriggerLabel"
                    width: parent.width
                    elide: Text.ElideRight
                    text: card.label
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    visible: !card.available
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: card.text("legacyTrigger")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
            TapHandler {
                enabled: card.available
                onTapped: card.state.chooseTrigger(card.triggerIndex)
            }
            QuontaTooltip {
                id: remove
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                message: card.text(card.removable ? "removeTrigger" : "needsTrigger")
                QuontaButton {
                    objectName: "ruleEditorRemoveTrigger"
                    variant: QuontaButton.Variant.Text
                    icon: "delete"
                    leftPadding: 6
                    rightPadding: 6
                    enabled: card.removable
                    opacity: enabled ? 1 : 0.4
                    action: () => card.state.removeTrigger(card.triggerIndex)
                }
            }
        }
        Column {
            visible: card.takesOrigin
            width: parent.width
            spacing: 4
            Text {
                text: card.text("eventOrigin")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            RuleChoice {
                objectName: "triggerOrigin"
                width: parent.width
                height: 36
                model: [card.text("anyEvent"), card.text("rootEventOnly"), card.text("derivedEventOnly")]
                currentIndex: card.origins.indexOf(card.origin)
                onActivated: index => card.state.setTriggerOrigin(card.triggerIndex, card.origins[index])
            }
        }
        ScheduleTriggerEditor {
            visible: card.schedule
            active: card.schedule
            width: parent.width
            state: card.state
            triggerIndex: card.triggerIndex
            interval: card.interval
            unit: card.unit
            anchor: card.anchor
            misfire: card.misfire
        }
        Text {
            visible: card.issue !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: card.issue
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.error
        }
    }
}
