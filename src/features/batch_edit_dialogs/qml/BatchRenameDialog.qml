pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.BatchEditDialogs

// The batch rename dialog: the method and its settings on the left, the engine's preview of
// every resulting name on the right, the state of it all beside the buttons. answered(count)
// once renamed; answered(undefined) on Close, Cancel or Escape. A click beside it does nothing,
// and nothing closes it while it renames.
Popup {
    id: dialog
    objectName: "batchRenameDialog"

    property BatchRenameDialogState state: null
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property bool applying: state !== null && state.applying
    signal answered(var result)

    function finish(result) {
        if (settled)
            return
        settled = true
        if (state)
            state.dismiss()
        close()
        answered(result)
    }
    function counted(name, count) { return texts.text(name).replace("{count}", count) }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: applying ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(parent.width - 48, 1000) : 1000
    height: parent ? Math.min(parent.height - 48, 660) : 660
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)

    Connections {
        target: dialog.state
        function onFinished(changed) { dialog.finish(changed) }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        borderRadius: 20
        blurSigma: 6
        showAmbientGlow: false

        Item {
            id: frame
            anchors.fill: parent

            // ---- header
            Item {
                id: header
                width: frame.width
                height: 72
                Rectangle {
                    id: tile
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    radius: 10
                    color: Colors.withAlpha(Theme.colorScheme.primary, 0.12)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "drive_file_rename_outline"
                        size: 20
                        color: Theme.colorScheme.primary
                    }
                }
                Column {
                    anchors.left: tile.right
                    anchors.leftMargin: 14
                    anchors.right: closeButton.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "batchRenameTitle"
                        width: parent.width
                        text: dialog.state ? dialog.counted("batchRenameAssets", dialog.state.count) : ""
                        color: Theme.colorScheme.onSurface
                        font.family: Typography.family
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: dialog.texts.text("batchRenameSubtitle")
                        color: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                QuontaTooltip {
                    id: closeButton
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    message: dialog.texts.select("batchDialogLabel", "close")
                    QuontaButton {
                        objectName: "batchRenameClose"
                        variant: QuontaButton.Variant.Text
                        icon: "close"
                        opacity: dialog.applying ? 0.4 : 1
                        action: dialog.applying ? null : () => dialog.finish(undefined)
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }
            }

            // ---- body: the settings, a divider, the preview
            Item {
                id: body
                y: header.height
                width: frame.width
                height: frame.height - header.height - footer.height
                BatchRenameControls {
                    id: controls
                    width: 366
                    height: body.height
                    state: dialog.state
                }
                Rectangle { x: controls.width; width: 1; height: body.height; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }
                BatchRenamePreviewList {
                    x: controls.width + 1
                    width: body.width - controls.width - 1
                    height: body.height
                    state: dialog.state
                }
            }

            // ---- footer: the status line and the buttons
            Item {
                id: footer
                anchors.bottom: parent.bottom
                width: frame.width
                height: 68
                Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }
                Row {
                    id: status
                    objectName: "batchRenameStatus"
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: footer.width - x - buttons.width - 40
                    spacing: 8
                    readonly property string kind: dialog.state ? dialog.state.statusKind : "setup"
                    readonly property color ink: kind === "error" || kind === "attention" ? Theme.colorScheme.error
                                                 : kind === "ready" ? Theme.colorScheme.primary : Theme.current.secondaryTextColor
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: status.kind === "error" ? "error_outline" : status.kind === "loading" ? "hourglass_empty"
                              : status.kind === "attention" ? "warning_amber" : status.kind === "ready" ? "check_circle_outline" : "info_outline"
                        size: 18
                        color: status.ink
                    }
                    Text {
                        objectName: "batchRenameStatusText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: status.width - 26
                        // Read again when the window's language changes.
                        text: { dialog.texts; return dialog.state ? dialog.state.statusText : "" }
                        color: status.ink
                        font.family: Typography.family
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    QuontaButton {
                        objectName: "batchRenameCancel"
                        variant: QuontaButton.Variant.Text
                        label: dialog.texts.select("batchDialogLabel", "cancel")
                        opacity: dialog.applying ? 0.4 : 1
                        action: dialog.applying ? null : () => dialog.finish(undefined)
                    }
                    QuontaButton {
                        objectName: "batchRenameApply"
                        readonly property bool ready: dialog.state !== null && dialog.state.canApply
                        variant: QuontaButton.Variant.Primary
                        icon: dialog.applying ? "" : "drive_file_rename_outline"
                        label: dialog.applying ? dialog.texts.text("batchRenaming") : dialog.texts.select("batchDialogLabel", "rename")
                        opacity: ready || dialog.applying ? 1 : 0.45
                        action: ready ? () => dialog.state.apply() : null
                        leftPadding: dialog.applying ? 40 : 16
                        QuontaBusyIndicator {
                            visible: dialog.applying
                            running: visible
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                        }
                    }
                }
            }
        }
    }
}
