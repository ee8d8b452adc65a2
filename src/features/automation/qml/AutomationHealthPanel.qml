pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Routing
import Quonta.AutomationWorkspace

// The selected rule's health: whether it can run and what helps when it cannot, its recorded
// executions (three, then the page, then older pages) and, folded, when it was checked and runs
// next. Waits while the library or the loopback API is not there yet.
Column {
    id: panel

    property AppScope scope: null
    property string ruleId
    property bool invokesCapability: false
    // The exact installed capability of each plug-in action, shown with the technical details.
    property var identity: []
    readonly property var texts: Localization.current
    signal editRequested()
    signal runRequested()
    signal enableRequested()
    function label(key) { return texts.select("automationHealthLabel", key) }

    objectName: "automationHealthPanel"
    spacing: 8

    AutomationHealthPanelState {
        id: health
        scope: panel.scope
        ruleId: panel.ruleId
        invokesCapability: panel.invokesCapability
        localeName: Localization.localeName
    }

    Text {
        visible: health.waiting
        width: parent.width
        text: panel.label("waitingLibrary")
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
    }
    QuontaBusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 24
        height: 24
        running: health.loading
        visible: running
    }
    Column {
        visible: health.failed && !health.loading
        width: parent.width
        spacing: 4
        Text {
            objectName: "automationHealthFailed"
            width: parent.width
            wrapMode: Text.Wrap
            text: panel.label("couldNotRead")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.error
        }
        QuontaButton {
            variant: QuontaButton.Variant.Text
            icon: "refresh"
            label: panel.label("retry")
            action: () => health.refresh()
        }
    }
    Column {
        visible: !health.loading && !health.failed && !health.waiting
        width: parent.width
        spacing: 8
        Rectangle {
            width: parent.width
            height: readiness.implicitHeight + 20
            radius: 10
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
            Row {
                id: readiness
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8
                MaterialIcon {
                    name: health.ready ? "check_circle" : "info"
                    size: 20
                    color: health.ready ? Theme.colorScheme.primary : Theme.colorScheme.onSurfaceVariant
                }
                Text {
                    objectName: "automationHealthReadiness"
                    width: parent.width - 28 - (readinessAction.visible ? readinessAction.width + 8 : 0)
                    wrapMode: Text.Wrap
                    text: health.readinessText
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurface
                }
                QuontaButton {
                    id: readinessAction
                    objectName: "automationHealthAction"
                    visible: health.action !== ""
                    variant: QuontaButton.Variant.Text
                    label: health.actionLabel
                    action: () => {
                        if (health.action === "extensions")
                            AppRouter.go("/extensions")
                        else if (health.action === "run")
                            panel.runRequested()
                        else if (health.action === "enable")
                            panel.enableRequested()
                        else
                            panel.editRequested()
                    }
                }
            }
        }
        Text {
            topPadding: 8
            text: panel.label(health.showAll ? "recordedActivity" : "recentActivity")
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }
        Text {
            objectName: "automationHealthEmpty"
            visible: health.history.count === 0
            width: parent.width
            wrapMode: Text.Wrap
            text: panel.label("noHistory")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
        Repeater {
            model: health.history
            delegate: Column {
                id: entry
                required property bool preview
                required property string title
                required property string subtitle
                required property var details
                property bool open: false
                width: panel.width
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 8
                    MaterialIcon {
                        name: entry.preview ? "visibility" : "play_arrow"
                        size: 18
                        color: Theme.colorScheme.primary
                    }
                    Column {
                        width: parent.width - 26
                        Text {
                            objectName: "automationHistoryTitle"
                            width: parent.width
                            elide: Text.ElideRight
                            text: entry.title
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            font.weight: 600
                            color: Theme.colorScheme.onSurface
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: entry.subtitle
                            font.family: Typography.family
                            font.pixelSize: 12
                            color: Theme.colorScheme.onSurfaceVariant
                        }
                    }
                    TapHandler { onTapped: entry.open = !entry.open }
                }
                Repeater {
                    model: entry.open ? entry.details : []
                    delegate: Text {
                        required property string modelData
                        x: 40
                        width: entry.width - 40
                        wrapMode: Text.Wrap
                        text: modelData
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 4
            QuontaButton {
                objectName: "automationHealthRefresh"
                variant: QuontaButton.Variant.Text
                icon: "refresh"
                label: panel.label("refresh")
                action: () => health.refresh()
            }
            QuontaButton {
                objectName: "automationHealthViewAll"
                visible: health.canViewAll
                variant: QuontaButton.Variant.Text
                label: panel.label("viewAll")
                action: () => health.viewAll()
            }
            QuontaButton {
                objectName: "automationHealthOlder"
                visible: health.canOlder
                variant: QuontaButton.Variant.Text
                label: panel.label("older")
                action: () => health.older()
            }
        }
        Column {
            id: technical
            property bool open: false
            width: parent.width
            spacing: 2
            QuontaButton {
                objectName: "automationTechnicalToggle"
                variant: QuontaButton.Variant.Text
                icon: technical.open ? "expand_less" : "expand_more"
                label: panel.label("technicalDetails")
                action: () => technical.open = !technical.open
            }
            Repeater {
                model: technical.open ? health.technical : []
                delegate: Text {
                    required property string modelData
                    width: technical.width
                    wrapMode: Text.Wrap
                    text: modelData
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
            Text {
                objectName: "automationIdentityTitle"
                visible: technical.open && panel.identity.length > 0
                topPadding: 6
                text: panel.texts.select("automationWorkspaceLabel", "identityTitle")
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Repeater {
                model: technical.open ? panel.identity : []
                delegate: TextEdit {
                    required property string modelData
                    required property int index
                    objectName: "automationIdentityLine"
                    width: technical.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    // Each action's six lines end with a gap.
                    bottomPadding: index % 6 === 5 ? 8 : 0
                    text: modelData
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.colorScheme.onSurfaceVariant
                    selectionColor: Colors.withAlpha(Theme.colorScheme.primary, 0.35)
                }
            }
        }
    }
}
