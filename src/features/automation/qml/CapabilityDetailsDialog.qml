pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// One capability in full: what it does, whether it can run now and why not, who publishes it,
// its kind, risk, dry run and approval.
Popup {
    id: dialog

    property string label
    property string description
    property bool available: false
    property string reason
    property string publisher
    property string capabilityKind
    property string risk
    property bool dryRun: false
    property bool approvalRequired: false
    property color accent: Theme.colorScheme.primary

    readonly property var texts: Localization.current
    signal answered(var result)
    function caption(key) { return texts.select("automationWorkspaceLabel", key) }
    function yesNo(on) { return caption(on ? "yes" : "no") }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(500, parent.width - 32) : 500
    height: column.implicitHeight + 48
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: answered(undefined)

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true
        glowColor: dialog.accent

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14
            Row {
                width: parent.width
                spacing: 12
                MaterialIcon {
                    name: "extension"
                    size: 26
                    color: dialog.accent
                }
                Column {
                    width: parent.width - 38 - 44
                    Text {
                        objectName: "capabilityDetailsTitle"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: dialog.label
                        font.family: Typography.family
                        font.pixelSize: Typography.titleLarge
                        font.weight: 600
                        color: Theme.colorScheme.onSurface
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: dialog.description
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
                QuontaButton {
                    variant: QuontaButton.Variant.Text
                    icon: "close"
                    leftPadding: 8
                    rightPadding: 8
                    action: () => dialog.close()
                }
            }
            Rectangle {
                id: availabilityBox
                readonly property color tone: dialog.available ? Theme.colorScheme.primary : Theme.colorScheme.error
                width: parent.width
                height: availability.implicitHeight + 20
                radius: 10
                color: Colors.withAlpha(tone, 0.12)
                Column {
                    id: availability
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 4
                    Row {
                        spacing: 8
                        MaterialIcon {
                            name: dialog.available ? "check_circle" : "error"
                            size: 18
                            color: availabilityBox.tone
                        }
                        Text {
                            objectName: "capabilityDetailsAvailability"
                            text: dialog.caption(dialog.available ? "capReady" : "capUnavailable")
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: Theme.colorScheme.onSurface
                        }
                    }
                    Text {
                        visible: !dialog.available
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: dialog.reason
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
            }
            Repeater {
                model: [["capPublisher", dialog.publisher], ["techCapability", dialog.capabilityKind], ["techTrust", dialog.risk],
                        ["capDryRun", dialog.yesNo(dialog.dryRun)], ["capApproval", dialog.yesNo(dialog.approvalRequired)]]
                delegate: Row {
                    id: detail
                    required property var modelData
                    width: column.width
                    Text {
                        width: 140
                        text: dialog.caption(detail.modelData[0])
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    Text {
                        width: parent.width - 140
                        wrapMode: Text.Wrap
                        text: detail.modelData[1]
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurface
                    }
                }
            }
            QuontaButton {
                objectName: "capabilityDetailsClose"
                anchors.right: parent.right
                variant: QuontaButton.Variant.Primary
                label: dialog.caption("close")
                action: () => dialog.close()
            }
        }
    }
}
