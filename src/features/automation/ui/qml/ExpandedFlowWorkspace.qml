pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationEditor

// The flow over the whole window, on the rule editor's own draft: a bar with Close, the rule's
// name (or "Flow") and the note; below, the flow with its palette and minimap. Closing leaves
// the draft as it was left here.
Popup {
    id: workspace

    property RuleEditorState state: null
    readonly property var texts: Localization.current
    signal answered(var result)
    property bool settled: false
    function label(key) { return texts.select("automationEditorLabel", key) }
    function finish() {
        if (settled)
            return
        settled = true
        close()
        answered(undefined)
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    x: 0
    y: 0
    width: parent ? parent.width : 1200
    height: parent ? parent.height : 800
    padding: 0
    Overlay.modal: ModalBarrier {}
    background: Rectangle { color: Theme.colorScheme.surface }
    onClosed: finish()

    contentItem: Item { // qmllint disable deferred-property-id
        Item {
            id: bar
            width: parent.width
            height: 48
            QuontaTooltip {
                id: closeTip
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                message: workspace.label("close")
                QuontaButton {
                    objectName: "expandedFlowClose"
                    variant: QuontaButton.Variant.Text
                    icon: "close"
                    leftPadding: 8
                    rightPadding: 8
                    action: () => workspace.finish()
                }
            }
            Text {
                objectName: "expandedFlowTitle"
                anchors.left: closeTip.right
                anchors.leftMargin: 8
                anchors.right: note.left
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                readonly property string name: workspace.state ? workspace.state.name.trim() : ""
                text: name !== "" ? name : workspace.label("flow")
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Text {
                id: note
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width * 0.55)
                elide: Text.ElideRight
                text: workspace.label("flowNote")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        QuontaFlowEditor {
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: parent.width
            state: workspace.state
            expanded: true
        }
    }
}
