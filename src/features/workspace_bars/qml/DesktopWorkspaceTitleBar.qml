pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.WorkspaceBars

// The title bar of the automations and extensions workspaces, 40 px high: the drag region under
// everything, the workspace's title, its search, its actions and the window buttons. The
// automations layout keeps 280 px for its actions, the extensions layout 400.
Item {
    id: bar

    property AppScope scope: null
    property int workspace: DesktopWorkspace.Extensions
    // What "Install local extension" runs; without one the button is disabled.
    property var installAction: null
    // What "Scheduled activity" opens; without one the button is not shown.
    property var scheduleAction: null
    // What "New Rule" opens; without one the button is not shown.
    property var newRuleAction: null

    readonly property var texts: Localization.current
    readonly property bool automations: barState.automations
    readonly property real actionsWidth: automations ? 280 : 400
    readonly property color ink: Theme.colorScheme.onSurface

    height: 40

    DesktopWorkspaceTitleBarState {
        id: barState
        scope: bar.scope
        workspace: bar.workspace
    }

    // Moves the window wherever nothing above takes the pointer; a double click maximises or
    // restores it.
    WindowDragArea {
        objectName: "workspaceTitleDrag"
        anchors.fill: parent
    }

    Row {
        x: 16
        width: 180
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        clip: true
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: bar.automations ? "auto_awesome" : "extension"
            size: 17
            color: bar.ink
        }
        Text {
            objectName: "workspaceTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.texts.text(bar.automations ? "workspaceAutomationsTitle" : "workspaceExtensionsTitle")
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            font.weight: 600
            color: bar.ink
        }
    }

    Item {
        x: 196
        y: 5
        width: Math.max(0, bar.width - bar.actionsWidth - 146 - 196)
        height: bar.height - 11
        WorkspaceSearch {
            objectName: "workspaceSearch"
            anchors.centerIn: parent
            width: Math.min(520, parent.width)
            visible: parent.width > 0
            hint: bar.texts.text(bar.automations ? "workspaceSearchAutomations" : "workspaceSearchExtensions")
            value: barState.query
            onEdited: text => barState.setQuery(text)
        }
    }

    // The actions' box, its buttons at its right end: the automations' scheduled activity, or
    // the extensions' install.
    Item {
        x: bar.width - 146 - bar.actionsWidth
        y: 4
        width: bar.actionsWidth
        height: bar.height - 8

        Rectangle {
            id: schedule
            objectName: "workspaceScheduledActivity"
            visible: bar.automations && bar.scheduleAction !== null
            anchors.right: newRule.visible ? newRule.left : parent.right
            anchors.rightMargin: newRule.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            width: scheduleRow.implicitWidth + 24
            radius: 16
            color: scheduleHover.hovered ? Colors.withAlpha(bar.ink, 0.12) : "transparent"
            border.width: 1
            border.color: Colors.withAlpha(bar.ink, 0.24)
            Row {
                id: scheduleRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "history"
                    size: 16
                    color: bar.ink
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.texts.select("automationWorkspaceLabel", "scheduledActivity")
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: 600
                    color: bar.ink
                }
            }
            HoverHandler { id: scheduleHover }
            TapHandler {
                onTapped: {
                    const action = bar.scheduleAction
                    if (action)
                        action()
                }
            }
        }

        Rectangle {
            id: newRule
            objectName: "workspaceNewRule"
            visible: bar.automations && bar.newRuleAction !== null
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            width: newRuleRow.implicitWidth + 24
            radius: 16
            color: newRuleHover.hovered ? Qt.lighter(Theme.colorScheme.primary, 1.08) : Theme.colorScheme.primary
            Row {
                id: newRuleRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "add"
                    size: 16
                    color: Theme.colorScheme.onPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.texts.text("titleBarNewRule")
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: 600
                    color: Theme.colorScheme.onPrimary
                }
            }
            HoverHandler { id: newRuleHover }
            TapHandler {
                onTapped: {
                    const action = bar.newRuleAction
                    if (action)
                        action()
                }
            }
        }

        Rectangle {
            id: install
            objectName: "installLocalExtension"
            visible: !bar.automations
            readonly property bool active: bar.installAction !== null
            // Disabled, the button is drawn as filled buttons are: a faint on-surface container
            // with its content at 38 %, legible on the dark glass.
            readonly property color content: active ? Theme.colorScheme.onPrimary : Colors.withAlpha(bar.ink, 0.38)
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            width: installRow.implicitWidth + 24
            radius: 16
            color: !active ? Colors.withAlpha(bar.ink, 0.12)
                 : installHover.hovered ? Qt.lighter(Theme.colorScheme.primary, 1.08) : Theme.colorScheme.primary
            Row {
                id: installRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "add"
                    size: 16
                    color: install.content
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.texts.text("workspaceInstallLocalExtension")
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: 600
                    color: install.content
                }
            }
            HoverHandler { id: installHover; enabled: install.active }
            TapHandler {
                enabled: install.active
                onTapped: {
                    const action = bar.installAction
                    if (action)
                        action()
                }
            }
        }
    }

    WindowControls {
        anchors.right: parent.right
        height: parent.height
    }
}
