import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor

// The rule editor: the name, the WHEN, IF and THEN steps over the opening's draft, and the
// footer with Cancel, Run Now (a stored rule only) and Save Rule. Closing drops unsaved changes.
// Unbound: Qt 6.4 refuses bound components in its Loaders (the flow's).
Popup {
    id: dialog

    property RuleEditorState state: null
    // Builder or flow: both over the same draft.
    property bool flowMode: false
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
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: parent ? (parent.width >= 952 ? 920 : parent.width - 32) : 920
    height: parent ? (parent.height >= 792 ? 760 : parent.height - 32) : 760
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish()

    Connections {
        target: dialog.state
        function onCloseRequested() { dialog.finish() }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true

        Item {
            anchors.fill: parent
            anchors.margins: 20

            Row {
                id: header
                width: parent.width
                height: 40
                spacing: 12
                Text {
                    objectName: "ruleEditorTitle"
                    width: parent.width - modes.width - (expand.visible ? expand.width + 12 : 0) - closeButton.width - 36
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: dialog.label(dialog.state && dialog.state.isEditing ? "editTitle" : "newTitle")
                    font.family: Typography.family
                    font.pixelSize: Typography.title
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                RuleEditorModeSwitch {
                    id: modes
                    anchors.verticalCenter: parent.verticalCenter
                    labels: [dialog.label("builder"), dialog.label("flow")]
                    icons: ["view_agenda", "account_tree"]
                    current: dialog.flowMode ? 1 : 0
                    onPicked: index => dialog.flowMode = index === 1
                }
                QuontaTooltip {
                    id: expand
                    visible: dialog.flowMode
                    anchors.verticalCenter: parent.verticalCenter
                    message: dialog.label("openFullScreen")
                    QuontaButton {
                        objectName: "automation-flow-expand"
                        variant: QuontaButton.Variant.Text
                        icon: "open_in_full"
                        leftPadding: 8
                        rightPadding: 8
                        action: () => dialog.state.expandFlow()
                    }
                }
                QuontaTooltip {
                    id: closeButton
                    anchors.verticalCenter: parent.verticalCenter
                    message: dialog.label("close")
                    QuontaButton {
                        objectName: "ruleEditorClose"
                        variant: QuontaButton.Variant.Text
                        icon: "close"
                        leftPadding: 8
                        rightPadding: 8
                        action: () => dialog.finish()
                    }
                }
            }
            Rectangle {
                id: topDivider
                anchors.top: header.bottom
                anchors.topMargin: 8
                width: parent.width
                height: 1
                color: Theme.colorScheme.outlineVariant
            }
            Column {
                id: nameBlock
                anchors.top: topDivider.bottom
                anchors.topMargin: 12
                width: parent.width
                spacing: 4
                Text {
                    text: dialog.label("ruleName")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
                RuleTextField {
                    objectName: "ruleEditorName"
                    width: parent.width
                    text: dialog.state ? dialog.state.name : ""
                    onTextEdited: { if (dialog.state) dialog.state.name = text }
                }
            }

            RuleEditorContent {
                visible: !dialog.flowMode
                anchors.top: nameBlock.bottom
                anchors.topMargin: 12
                anchors.bottom: bottomDivider.top
                anchors.bottomMargin: 8
                width: parent.width
                state: dialog.state
            }
            // Made each time the flow is shown: its selection starts empty.
            Loader {
                active: dialog.flowMode
                anchors.top: nameBlock.bottom
                anchors.topMargin: 12
                anchors.bottom: bottomDivider.top
                anchors.bottomMargin: 8
                width: parent.width
                sourceComponent: flowComponent
            }
            Component {
                id: flowComponent
                QuontaFlowEditor {
                    state: dialog.state // qmllint disable unqualified
                }
            }

            Rectangle {
                id: bottomDivider
                anchors.bottom: footer.top
                anchors.bottomMargin: 12
                width: parent.width
                height: 1
                color: Theme.colorScheme.outlineVariant
            }
            Item {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                height: 40
                QuontaButton {
                    objectName: "ruleEditorCancel"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    variant: QuontaButton.Variant.Text
                    label: dialog.label("cancel")
                    action: () => dialog.finish()
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Item {
                        visible: dialog.state !== null && dialog.state.isEditing
                        width: runButton.width
                        height: runButton.height
                        QuontaButton {
                            id: runButton
                            objectName: "ruleEditorRunNow"
                            variant: QuontaButton.Variant.Secondary
                            icon: dialog.state && dialog.state.running ? "" : "play_arrow"
                            label: dialog.label("runNow")
                            enabled: dialog.state !== null && !dialog.state.running
                            opacity: enabled ? 1 : 0.5
                            action: () => dialog.state.runNow()
                        }
                        QuontaBusyIndicator {
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            running: dialog.state !== null && dialog.state.running
                            visible: running
                        }
                    }
                    QuontaButton {
                        objectName: "ruleEditorSave"
                        variant: QuontaButton.Variant.Primary
                        label: dialog.label("saveRule")
                        enabled: dialog.state !== null && dialog.state.canSave && !dialog.state.saving
                        opacity: enabled ? 1 : 0.5
                        action: () => dialog.state.save()
                    }
                }
            }
        }
    }
}
