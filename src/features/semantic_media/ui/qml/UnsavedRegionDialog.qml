import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Asked before anything would lose an unsaved region: answered("keep"), ("discard") or
// ("save"); undefined when dismissed (the draft stays). "Save changes" only when `canSave`.
Popup {
    id: dialog
    objectName: "unsavedRegionDialog"

    property bool canSave: false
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
    width: parent ? Math.min(440, parent.width - 40) : 440
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: settled = false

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
                text: dialog.texts.text("regionUnsavedTitle")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                text: dialog.texts.text("regionUnsavedMessage")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                color: Theme.current.primaryTextColor
            }
            Item { width: 1; height: 24 }
            Flow {
                anchors.right: parent.right
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: 8
                QuontaButton {
                    objectName: "saveChangesButton"
                    variant: QuontaButton.Variant.Primary
                    enabled: dialog.canSave
                    opacity: enabled ? 1 : 0.4
                    label: dialog.texts.text("regionSaveChanges")
                    action: () => { if (dialog.canSave) dialog.finish("save") }
                }
                QuontaButton {
                    objectName: "discardButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("regionDiscard")
                    action: () => dialog.finish("discard")
                }
                QuontaButton {
                    objectName: "keepEditingButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("regionKeepEditing")
                    action: () => dialog.finish("keep")
                }
            }
        }
    }
}
