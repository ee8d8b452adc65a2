pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationWorkspace

// The selected extension explained: whether it is ready, what it does, the permissions it asks
// for, its capabilities, the rules that use them, its device installation and identifiers; with
// the permissions' review (never offered to a removed, revoked or quarantined package), denial,
// disabling and removal.
Rectangle {
    id: inspector

    property extensionInspectorData extension
    property bool technicalOpen: false
    signal closeRequested()
    signal actionRequested(string what)
    signal capabilityChosen(string id)
    signal copyRequested(string text)

    readonly property var texts: Localization.current
    function label(key) { return texts.select("automationWorkspaceLabel", key) }

    radius: 16
    color: Theme.colorScheme.surfaceContainerHigh
    border.width: 1
    border.color: Theme.colorScheme.outlineVariant

    Row {
        id: header
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 12
        PluginIcon {
            dataUri: inspector.extension.iconDataUri
            size: 48
        }
        Column {
            width: parent.width - 48 - 12 - 40
            Text {
                objectName: "extensionInspectorTitle"
                width: parent.width
                elide: Text.ElideRight
                text: inspector.extension.title
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: inspector.extension.publisherLine
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        QuontaButton {
            objectName: "extensionInspectorClose"
            variant: QuontaButton.Variant.Text
            icon: "close"
            leftPadding: 8
            rightPadding: 8
            action: () => inspector.closeRequested()
        }
    }
    Rectangle {
        id: banner
        x: 16
        anchors.top: header.bottom
        anchors.topMargin: 10
        width: parent.width - 32
        height: 36
        radius: 10
        color: Colors.withAlpha(inspector.extension.healthy ? Theme.colorScheme.primary : Theme.colorScheme.onSurface, 0.1)
        Row {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            MaterialIcon {
                name: inspector.extension.healthy ? "check_circle" : "info"
                size: 18
                color: inspector.extension.healthy ? Theme.colorScheme.primary : Theme.colorScheme.onSurfaceVariant
            }
            Text {
                objectName: "extensionInspectorBanner"
                anchors.verticalCenter: parent.verticalCenter
                text: inspector.extension.banner
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurface
            }
        }
    }

    Flickable {
        id: scroller
        x: 16
        anchors.top: banner.bottom
        anchors.topMargin: 10
        anchors.bottom: actions.top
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
                icon: "info"
                title: inspector.label("inspDoes")
                lines: [inspector.extension.description]
            }
            AutomationInspectorSection {
                objectName: "extensionInspectorPermissions"
                width: parent.width
                icon: "security"
                title: inspector.label("requestedPermissions")
                lines: inspector.extension.permissionLines
            }
            Column {
                width: parent.width
                spacing: 8
                Text {
                    text: inspector.label("inspCapabilities")
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Repeater {
                    model: inspector.extension.capabilities
                    delegate: CapabilityCard {
                        required property var modelData
                        width: sections.width
                        capability: modelData
                        selected: modelData.id === inspector.extension.selectedCapability
                        onChosen: inspector.capabilityChosen(modelData.id)
                    }
                }
            }
            AutomationInspectorSection {
                objectName: "extensionInspectorDependents"
                width: parent.width
                icon: "bolt"
                title: inspector.label("inspUsedBy")
                lines: inspector.extension.dependents
            }
            AutomationInspectorSection {
                objectName: "extensionInspectorRegistry"
                width: parent.width
                icon: "devices"
                title: inspector.extension.registryTitle
                lines: inspector.extension.registryLines
            }
            Column {
                width: parent.width
                spacing: 4
                QuontaButton {
                    variant: QuontaButton.Variant.Text
                    icon: inspector.technicalOpen ? "expand_less" : "expand_more"
                    label: inspector.label("technicalDetails")
                    action: () => inspector.technicalOpen = !inspector.technicalOpen
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: inspector.label("techSubtitle")
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.colorScheme.onSurfaceVariant
                }
                TextEdit {
                    visible: inspector.technicalOpen
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: inspector.extension.technicalText
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.colorScheme.onSurfaceVariant
                }
                QuontaButton {
                    visible: inspector.technicalOpen
                    variant: QuontaButton.Variant.Text
                    icon: "content_copy"
                    label: inspector.label("copy")
                    action: () => inspector.copyRequested(inspector.extension.pluginId)
                }
            }
        }
    }

    Flow {
        id: actions
        x: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: parent.width - 24
        spacing: 4
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.colorScheme.outlineVariant
        }
        QuontaButton {
            objectName: "extensionInspectorReview"
            visible: inspector.extension.grantable
            variant: QuontaButton.Variant.Primary
            label: inspector.label("reviewPermissions")
            action: () => inspector.actionRequested("permissions")
        }
        QuontaButton {
            objectName: "extensionInspectorDeny"
            visible: inspector.extension.enabled
            variant: QuontaButton.Variant.Secondary
            label: inspector.label("denyPermissions")
            action: () => inspector.actionRequested("deny")
        }
        QuontaButton {
            objectName: "extensionInspectorDisable"
            visible: inspector.extension.enabled
            variant: QuontaButton.Variant.Secondary
            label: inspector.label("disable")
            action: () => inspector.actionRequested("toggle")
        }
        QuontaButton {
            objectName: "extensionInspectorRemove"
            variant: QuontaButton.Variant.Text
            icon: "delete_outline"
            label: inspector.label("remove")
            action: () => inspector.actionRequested("remove")
        }
    }
}
