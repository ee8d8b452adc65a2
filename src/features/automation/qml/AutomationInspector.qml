pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationWorkspace

// The selected rule read back: what starts it, which assets it checks, what it does in order
// (configured content hidden), its health and recorded executions, with its runs and its
// deletion.
Rectangle {
    id: inspector

    property automationInspectorData summary
    property AppScope scope: null
    signal enableRequested()
    signal closeRequested()
    signal runRequested(bool preview)
    signal deleteRequested()
    signal editRequested()

    readonly property var texts: Localization.current
    function label(key) { return texts.select("automationWorkspaceLabel", key) }

    radius: 16
    color: Theme.colorScheme.surfaceContainerHigh
    border.width: 1
    border.color: Theme.colorScheme.outlineVariant

    Item {
        id: header
        x: 16
        y: 12
        width: parent.width - 32
        height: 36
        Text {
            objectName: "automationInspectorName"
            width: parent.width - 40
            anchors.verticalCenter: parent.verticalCenter
            text: inspector.summary.name
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.titleLarge
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }
        QuontaButton {
            objectName: "automationInspectorClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            variant: QuontaButton.Variant.Text
            icon: "close"
            leftPadding: 8
            rightPadding: 8
            action: () => inspector.closeRequested()
        }
    }

    Flickable {
        id: scroller
        objectName: "automationInspectorScroller"
        x: 16
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.bottom: footer.top
        anchors.bottomMargin: 8
        width: parent.width - 32
        contentHeight: sections.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: sections
            width: scroller.width
            spacing: 12

            AutomationInspectorSection {
                width: parent.width
                icon: "bolt"
                title: inspector.label("startsWhen")
                lines: inspector.summary.triggers
            }
            AutomationInspectorSection {
                width: parent.width
                icon: "filter_alt"
                title: inspector.label("checksAssets")
                lines: [inspector.summary.scope, inspector.summary.conditions]
            }
            AutomationInspectorSection {
                objectName: "automationInspectorActions"
                width: parent.width
                icon: "playlist_play"
                title: inspector.label("thenInOrder")
                lines: inspector.summary.actions
                numbered: true
            }
            AutomationHealthPanel {
                width: parent.width
                scope: inspector.scope
                ruleId: inspector.summary.ruleId
                invokesCapability: inspector.summary.invokesCapability
                identity: inspector.summary.identity
                onEditRequested: inspector.editRequested()
                onRunRequested: inspector.runRequested(false)
                onEnableRequested: inspector.enableRequested()
            }
        }
    }

    // Wraps where the window's language makes the buttons wider than the inspector.
    Flow {
        id: footer
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: parent.width - 24
        layoutDirection: Qt.RightToLeft
        spacing: 4
        QuontaButton {
            variant: QuontaButton.Variant.Text
            icon: "play_arrow"
            label: inspector.label("runNow")
            leftPadding: 10
            rightPadding: 10
            action: () => inspector.runRequested(false)
        }
        QuontaButton {
            variant: QuontaButton.Variant.Text
            icon: "visibility"
            label: inspector.label("preview")
            leftPadding: 10
            rightPadding: 10
            action: () => inspector.runRequested(true)
        }
        QuontaButton {
            objectName: "automationInspectorDelete"
            variant: QuontaButton.Variant.Text
            icon: "delete_outline"
            label: inspector.label("delete")
            leftPadding: 10
            rightPadding: 10
            action: () => inspector.deleteRequested()
        }
        // The Flow runs right to left: the last button stands first.
        QuontaButton {
            objectName: "automationInspectorEdit"
            variant: QuontaButton.Variant.Primary
            icon: "edit"
            label: inspector.label("edit")
            leftPadding: 12
            rightPadding: 12
            action: () => inspector.editRequested()
        }
    }
}
