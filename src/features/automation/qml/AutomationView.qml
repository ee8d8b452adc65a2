pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationWorkspace

// The automations workspace's centre: the library's rules as cards under the title bar, filtered
// by its search; while the list loads a spinner, after a failure its error, with no card to show
// why.
Item {
    id: view

    property AppScope scope: null
    property DialogHost dialogs: null
    // Opens the rule editor for a rule id; the window hands it in.
    property var editRule: null
    function edit(ruleId) {
        const open = view.editRule
        if (open)
            open(ruleId)
    }

    AutomationWorkspaceState {
        id: workspace
        objectName: "automationWorkspaceState"
        scope: view.scope
        dialogs: view.dialogs
        localeName: Localization.localeName
        onEditRequested: ruleId => view.edit(ruleId)
    }

    QuontaBusyIndicator {
        anchors.centerIn: parent
        width: 36
        height: 36
        running: workspace.loading
        visible: workspace.loading
    }

    Text {
        objectName: "automationViewMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: text !== ""
        text: workspace.errorText !== "" ? workspace.errorText : workspace.emptyText
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
        color: Theme.colorScheme.onSurfaceVariant
    }

    // A click beside the cards clears the selection.
    MouseArea {
        anchors.fill: parent
        onClicked: workspace.select("")
    }

    GridView {
        id: grid
        objectName: "automationCards"
        readonly property int columns: Math.max(1, Math.ceil((width - 18) / (400 + 18)))
        anchors.fill: parent
        anchors.topMargin: 48
        anchors.leftMargin: 18
        visible: !workspace.loading && workspace.errorText === ""
        clip: true
        model: workspace.cards
        cellWidth: Math.floor((width - 18) / columns)
        cellHeight: 248 + 18
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            id: cell
            required property string ruleId
            required property string name
            required property bool enabled
            required property string triggerLine
            required property string actionLine
            required property bool warning
            required property bool selected
            required property int accent
            width: grid.cellWidth
            height: grid.cellHeight

            AutomationRuleCard {
                objectName: "automationCard"
                width: parent.width - 18
                height: 248
                ruleId: cell.ruleId
                name: cell.name
                enabled: cell.enabled
                triggerLine: cell.triggerLine
                actionLine: cell.actionLine
                warning: cell.warning
                selected: cell.selected
                accentIndex: cell.accent
                onTapped: workspace.select(cell.ruleId)
                onToggled: workspace.toggle(cell.ruleId)
                onMenuRequested: position => workspace.showMenu(cell.ruleId, position)
                onRunRequested: preview => workspace.run(cell.ruleId, preview)
                onOpenRequested: view.edit(cell.ruleId)
            }
        }
    }

    // The selected rule's inspector floats over the grid's right edge.
    AutomationInspector {
        objectName: "automationInspector"
        readonly property bool wide: view.width >= 1080
        visible: workspace.inspector.shown
        z: 2
        width: wide ? 360 : 340
        anchors.right: parent.right
        anchors.rightMargin: wide ? 16 : 8
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        summary: workspace.inspector
        scope: view.scope
        onCloseRequested: workspace.select("")
        onEnableRequested: workspace.toggle(workspace.inspector.ruleId)
        onRunRequested: preview => workspace.run(workspace.inspector.ruleId, preview)
        onDeleteRequested: workspace.requestDelete(workspace.inspector.ruleId)
        onEditRequested: view.edit(workspace.inspector.ruleId)
    }
}
