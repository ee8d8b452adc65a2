pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationWorkspace

// What a package file asks before it is installed: its identity, risk and permissions, why the
// engine refused it when it did, and the user's approval of exactly those permissions.
// answered(true) installs, answered(false) cancels; closing it otherwise answers neither.
Popup {
    id: dialog

    property string title
    property string description
    property string publisherLine
    property string risk
    property var permissions: []
    property var permissionIds: []
    property var reasons: []
    property bool canInstall: false
    property string iconDataUri
    // Plug-in id, signing key, digest, trust, capability, shortened as shown.
    property var technical: []
    property bool approved: false

    readonly property var texts: Localization.current
    signal answered(var result)
    property bool settled: false

    function label(key) { return texts.select("automationWorkspaceLabel", key) }
    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(648, parent.width - 40) : 648
    height: parent ? Math.min(body.implicitHeight + 150, parent.height - 40) : 600
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true

        Text {
            id: heading
            x: 24
            y: 20
            text: dialog.label("reviewTitle")
            font.family: Typography.family
            font.pixelSize: Typography.titleLarge
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }

        Flickable {
            id: scroller
            x: 24
            y: 60
            width: parent.width - 48
            height: parent.height - 60 - 72
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: body
                width: scroller.width
                spacing: 10

                Row {
                    width: parent.width
                    spacing: 14
                    PluginIcon { size: 68; dataUri: dialog.iconDataUri }
                    Column {
                        width: parent.width - 82
                        spacing: 4
                        Text {
                            objectName: "pluginReviewTitle"
                            width: parent.width
                            text: dialog.title
                            wrapMode: Text.Wrap
                            font.family: Typography.family
                            font.pixelSize: Typography.headlineSmall
                            font.weight: 600
                            color: Theme.colorScheme.onSurface
                        }
                        Text {
                            width: parent.width
                            visible: dialog.description !== ""
                            text: dialog.description
                            wrapMode: Text.Wrap
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: Theme.colorScheme.onSurfaceVariant
                        }
                        Text {
                            width: parent.width
                            text: dialog.publisherLine
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            color: Theme.colorScheme.onSurfaceVariant
                        }
                        Rectangle {
                            height: riskText.implicitHeight + 6
                            width: riskText.implicitWidth + 16
                            radius: height / 2
                            color: Colors.withAlpha(dialog.risk === "high" ? Theme.colorScheme.error : Theme.colorScheme.primary, 0.16)
                            Text {
                                id: riskText
                                anchors.centerIn: parent
                                text: dialog.risk
                                font.family: Typography.family
                                font.pixelSize: Typography.small
                                color: dialog.risk === "high" ? Theme.colorScheme.error : Theme.colorScheme.primary
                            }
                        }
                    }
                }

                Text {
                    text: dialog.label("requestedPermissions")
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Repeater {
                    model: dialog.permissions
                    Row {
                        id: permission
                        required property string modelData
                        required property int index
                        width: body.width
                        spacing: 10
                        MaterialIcon {
                            name: "security"
                            size: 18
                            color: Theme.colorScheme.primary
                        }
                        Column {
                            width: parent.width - 28
                            Text {
                                objectName: "pluginReviewPermission"
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: permission.modelData
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: Theme.colorScheme.onSurface
                            }
                            Text {
                                text: dialog.permissionIds[permission.index] ?? ""
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                color: Theme.colorScheme.onSurfaceVariant
                            }
                        }
                    }
                }

                QuontaCheckBox {
                    id: approval
                    objectName: "pluginReviewApprove"
                    enabled: dialog.canInstall
                    checked: dialog.canInstall && dialog.approved
                    text: dialog.label("approvePermissions")
                    onToggled: dialog.approved = checked
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: dialog.label("approveExplanation")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
                Repeater {
                    model: dialog.reasons
                    Text {
                        required property string modelData
                        objectName: "pluginReviewReason"
                        width: body.width
                        wrapMode: Text.Wrap
                        text: "• " + modelData
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.colorScheme.error
                    }
                }

                Text {
                    id: detailsToggle
                    property bool open: false
                    text: (open ? "▾ " : "▸ ") + dialog.label("technicalDetails")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                    TapHandler { onTapped: detailsToggle.open = !detailsToggle.open }
                }
                Repeater {
                    model: detailsToggle.open ? ["techPluginId", "techSigningKey", "techDigest", "techTrust", "techCapability"] : []
                    Row {
                        id: detail
                        required property string modelData
                        required property int index
                        spacing: 8
                        Text {
                            width: 140
                            text: dialog.label(detail.modelData)
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            color: Theme.colorScheme.onSurfaceVariant
                        }
                        TextEdit {
                            readOnly: true
                            selectByMouse: true
                            text: dialog.technical[detail.index] ?? ""
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            color: Theme.colorScheme.onSurface
                        }
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 12
            QuontaButton {
                objectName: "cancelButton"
                variant: QuontaButton.Variant.Text
                label: dialog.label("cancel")
                action: () => dialog.finish(false)
            }
            QuontaButton {
                objectName: "pluginReviewInstall"
                icon: "add"
                label: dialog.label("installEnable")
                enabled: dialog.canInstall && dialog.approved
                opacity: enabled ? 1 : 0.45
                action: () => { if (dialog.canInstall && dialog.approved) dialog.finish(true) }
            }
        }
    }
}
