pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationEditor

// One action of the THEN step: its label, a high-risk chip, the moves and the removal; below,
// what keeps it from running (for a plug-in action, the capability it is bound to), its
// parameter's editor and the catalogue's first issue.
Rectangle {
    id: row

    property RuleEditorState state: null
    required property int actionIndex
    required property string label
    required property string editor
    required property string text
    required property int rating
    required property bool unavailable
    required property bool highRisk
    required property var notes
    required property string issue
    required property bool first
    required property bool last
    required property bool pluginShown
    required property bool pluginAvailable
    required property string pluginBinding
    required property string pluginDetail
    readonly property var texts: Localization.current
    function caption(key) { return texts.select("automationEditorLabel", key) }

    objectName: "ruleEditorAction_" + actionIndex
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
        spacing: 6
        Row {
            width: parent.width
            height: 36
            spacing: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.unavailable ? "warning" : "tune"
                size: 20
                color: row.unavailable ? Theme.colorScheme.error : Theme.colorScheme.primary
            }
            Text {
                objectName: "ruleEditorActionLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - (risk.visible ? risk.width + 8 : 0) - buttons.width - 8
                elide: Text.ElideRight
                text: row.label
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Rectangle {
                id: risk
                visible: row.highRisk
                anchors.verticalCenter: parent.verticalCenter
                width: riskRow.implicitWidth + 12
                height: 24
                radius: 12
                color: Colors.withAlpha(Theme.colorScheme.error, 0.16)
                Row {
                    id: riskRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon { name: "warning"; size: 16; color: Theme.colorScheme.error }
                    Text {
                        text: row.caption("highRisk")
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: Theme.colorScheme.error
                    }
                }
            }
            Row {
                id: buttons
                anchors.verticalCenter: parent.verticalCenter
                QuontaButton {
                    objectName: "ruleEditorActionUp"
                    variant: QuontaButton.Variant.Text
                    icon: "arrow_upward"
                    leftPadding: 6
                    rightPadding: 6
                    enabled: !row.first
                    opacity: enabled ? 1 : 0.35
                    action: () => row.state.moveAction(row.actionIndex, -1)
                }
                QuontaButton {
                    objectName: "ruleEditorActionDown"
                    variant: QuontaButton.Variant.Text
                    icon: "arrow_downward"
                    leftPadding: 6
                    rightPadding: 6
                    enabled: !row.last
                    opacity: enabled ? 1 : 0.35
                    action: () => row.state.moveAction(row.actionIndex, 1)
                }
                QuontaButton {
                    objectName: "ruleEditorActionRemove"
                    variant: QuontaButton.Variant.Text
                    icon: "close"
                    leftPadding: 6
                    rightPadding: 6
                    action: () => row.state.removeAction(row.actionIndex)
                }
            }
        }
        PluginActionStatus {
            visible: row.pluginShown
            width: parent.width
            available: row.pluginAvailable
            binding: row.pluginBinding
            detail: row.pluginDetail
        }
        Repeater {
            model: row.notes
            delegate: Text {
                required property string modelData
                width: column.width
                wrapMode: Text.Wrap
                text: modelData
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.error
            }
        }
        ActionDraftEditor {
            visible: row.editor !== ""
            width: parent.width
            state: row.state
            actionIndex: row.actionIndex
            kind: row.editor
            value: row.text
            rating: row.rating
        }
        Text {
            visible: row.issue !== "" && !row.unavailable
            width: parent.width
            wrapMode: Text.Wrap
            text: row.issue
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.error
        }
    }
}
