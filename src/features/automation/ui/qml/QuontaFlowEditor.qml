pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationEditor

// The draft as a flow: the note and the add buttons above; with `expanded`, the node palette on
// the left; the canvas; and, while a node is selected, its inspector on the right, where that
// part of the draft is edited as in the builder.
Item {
    id: flow

    property RuleEditorState state: null
    property bool expanded: false
    readonly property var texts: Localization.current
    readonly property alias graph: graph
    function label(key) { return texts.select("automationEditorLabel", key) }

    FlowGraphController {
        id: graph
        editor: flow.state
        primary: Theme.colorScheme.primary
    }

    Row {
        id: top
        width: parent.width
        height: 40
        spacing: 8
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "account_tree"
            size: 18
            color: Theme.colorScheme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26 - addTrigger.width - addAction.width - 24
            elide: Text.ElideRight
            text: flow.label("flowNote")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
        QuontaButton {
            id: addTrigger
            objectName: "flowAddTrigger"
            anchors.verticalCenter: parent.verticalCenter
            variant: QuontaButton.Variant.Text
            icon: "bolt"
            label: flow.label("addTrigger")
            action: () => flow.state.chooseTrigger(-1)
        }
        QuontaButton {
            id: addAction
            objectName: "flowAddAction"
            anchors.verticalCenter: parent.verticalCenter
            variant: QuontaButton.Variant.Text
            icon: "add"
            label: flow.label("addAction")
            action: () => flow.state.addAction()
        }
    }
    Rectangle { id: divider; anchors.top: top.bottom; width: parent.width; height: 1; color: Theme.colorScheme.outlineVariant }

    Item {
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Column {
            id: palette
            objectName: "flowNodePalette"
            visible: flow.expanded
            width: visible ? 240 : 0
            height: parent.height
            padding: 12
            spacing: 4
            Text {
                text: flow.label("nodes")
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: 600
                color: Theme.colorScheme.onSurfaceVariant
            }
            QuontaButton {
                objectName: "flowPaletteTrigger"
                variant: QuontaButton.Variant.Text
                icon: "bolt"
                label: flow.label("addTrigger")
                action: () => flow.state.chooseTrigger(-1)
            }
            QuontaButton {
                objectName: "flowPaletteConditions"
                variant: QuontaButton.Variant.Text
                icon: "filter_alt"
                label: flow.label("assetConditions")
                action: () => graph.select(1, 0)
            }
            QuontaButton {
                objectName: "flowPaletteAction"
                variant: QuontaButton.Variant.Text
                icon: "add"
                label: flow.label("addAction")
                action: () => flow.state.addAction()
            }
        }
        Rectangle {
            visible: flow.expanded
            x: palette.width
            width: 1
            height: parent.height
            color: Theme.colorScheme.outlineVariant
        }
        FlowCanvas {
            x: palette.width + (flow.expanded ? 1 : 0)
            width: parent.width - x - (inspector.visible ? inspector.width + 1 : 0)
            height: parent.height
            controller: graph
            expanded: flow.expanded
        }
        Rectangle {
            visible: inspector.visible
            x: inspector.x - 1
            width: 1
            height: parent.height
            color: Theme.colorScheme.outlineVariant
        }
        FlowInspector {
            id: inspector
            z: 1
            objectName: "flowInspector"
            visible: graph.selectedKind >= 0
            anchors.right: parent.right
            width: Math.min(530, parent.width * 0.5)
            height: parent.height
            state: flow.state
            kind: graph.selectedKind
            index: graph.selectedIndex
            onCloseRequested: graph.clearSelection()
        }
    }
}
