pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.Theme
import Quonta.Widgets

// One rule of the editor: how it joins the ones before it, the field, the operator the field
// offers, the value input, and the remove button. Every change goes to the editor's state.
Item {
    id: row
    required property int ruleIndex
    required property string conjunction
    required property string field
    required property string shownOperator
    required property string ruleOperator
    required property var operators
    required property var operatorLabels
    required property bool showsValue
    required property string value
    property SmartFolderEditor editor: null
    readonly property var texts: Localization.current
    readonly property var fields: editor ? editor.fieldMenu() : []

    objectName: "ruleRow_" + ruleIndex
    implicitHeight: Math.max(36, input.implicitHeight)
    height: implicitHeight

    readonly property real free: width - 60 - 8 - 8 - 8 - 8 - 28
    Row {
        id: line
        width: row.width
        spacing: 0
        Text {
            objectName: "ruleLead"
            width: 60
            height: 36
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: row.ruleIndex === 0 ? row.texts.text("smartFolderWhere")
                : row.conjunction === "or" ? row.texts.text("smartFolderOr") : row.texts.text("smartFolderAnd")
            font.family: Typography.family
            font.pixelSize: 12
            font.weight: 700
            color: Theme.current.secondaryTextColor
        }
        Item { width: 16; height: 1 }
        RuleChoice {
            id: fieldBox
            objectName: "ruleField"
            width: row.free * 3 / 9
            height: 36
            model: row.fields
            textRole: "label"
            valueRole: "key"
            currentIndex: row.fields.findIndex(f => f.key === row.field)
            font.family: Typography.family
            font.pixelSize: 13
            onActivated: index => row.editor.setRuleField(row.ruleIndex, row.fields[index].key)
        }
        Item { width: 8; height: 1 }
        RuleChoice {
            id: operatorBox
            objectName: "ruleOperator"
            width: row.free * 2 / 9
            height: 36
            model: row.operatorLabels.map(k => row.texts.select("smartFolderOperator", k))
            currentIndex: row.operators.indexOf(row.shownOperator)
            font.family: Typography.family
            font.pixelSize: 13
            onActivated: index => row.editor.setRuleOperator(row.ruleIndex, row.operators[index])
        }
        Item { width: 8; height: 1 }
        SmartFolderInputBuilder {
            id: input
            width: row.free * 4 / 9
            editor: row.editor
            ruleIndex: row.ruleIndex
            field: row.field
            operatorKey: row.ruleOperator
            value: row.value
            visible: row.showsValue
        }
        Item { width: 4; height: 1 }
        QuontaTooltip {
            width: 28
            height: 36
            message: row.texts.text("smartFolderRemoveRule")
            QuontaHoverable {
                objectName: "ruleRemove"
                anchors.centerIn: parent
                width: 28
                height: 28
                borderRadius: 14
                tapAction: () => row.editor.removeRule(row.ruleIndex)
                Item {
                    width: 28
                    height: 28
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 18
                        color: Theme.current.secondaryTextColor
                    }
                }
            }
        }
    }
}
