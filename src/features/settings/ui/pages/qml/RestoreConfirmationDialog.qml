import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// "Confirm Restoration": answered(true) for "Restore", false for "Cancel", nothing for a click
// on the barrier or Escape; only true restores.
Popup {
    id: dialog
    objectName: "restoreConfirmationDialog"

    readonly property var texts: Localization.current
    signal answered(var result)
    property bool settled: false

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
    width: parent ? Math.min(400, parent.width - 40) : 400
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255); Accessible.name: Localization.current.text("backupRestoreBarrier") }
    background: Item {}
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
    onClosed: finish(undefined)
    onOpened: settled = false

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "warning_amber"; size: 40; color: "#FFB300" }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.texts.text("backupRestoreTitle")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.texts.text("backupRestoreMessage")
                wrapMode: Text.Wrap
                lineHeight: 1.3
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.secondaryTextColor
            }
            Row {
                width: parent.width
                spacing: 12
                QuontaButton {
                    objectName: "cancelButton"
                    width: (parent.width - 12) / 2
                    availableWidth: width
                    fullWidth: true
                    variant: QuontaButton.Variant.Secondary
                    label: dialog.texts.text("settingsCancel")
                    action: () => dialog.finish(false)
                }
                QuontaButton {
                    objectName: "confirmButton"
                    width: (parent.width - 12) / 2
                    availableWidth: width
                    fullWidth: true
                    variant: QuontaButton.Variant.Primary
                    label: dialog.texts.text("backupRestoreConfirm")
                    action: () => dialog.finish(true)
                }
            }
        }
    }
}
