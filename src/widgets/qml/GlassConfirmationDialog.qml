import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A yes/no question over the whole window. answered(true) on confirm, answered(false) on
// cancel, answered(undefined) when dismissed by the barrier or Escape: callers act only on true.
Popup {
    id: dialog

    property string title
    property string message
    property string confirmLabel
    // The kit's words in the window's language, for an opener that names none.
    property string cancelLabel: Localization.current.text("dialogCancel")
    property bool isDestructive: true
    // The dialog's width where the window leaves room for it.
    property real preferredWidth: 400
    property var confirmAction: null
    property var cancelAction: null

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
    width: parent ? Math.min(dialog.preferredWidth, parent.width - 40) : dialog.preferredWidth
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: settled = false

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            Text {
                width: parent.width
                text: dialog.title
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                text: dialog.message
                wrapMode: Text.Wrap
                lineHeight: 1.4
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                color: Theme.current.primaryTextColor
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuontaButton {
                    objectName: "cancelButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.cancelLabel
                    action: () => dialog.cancelAction ? dialog.cancelAction() : dialog.finish(false)
                }
                QuontaButton {
                    objectName: "confirmButton"
                    variant: dialog.isDestructive ? QuontaButton.Variant.Destructive : QuontaButton.Variant.Primary
                    label: dialog.confirmLabel
                    action: () => dialog.confirmAction ? dialog.confirmAction() : dialog.finish(true)
                }
            }
        }
    }
}
