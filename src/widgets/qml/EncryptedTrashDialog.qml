import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Before encrypted items go to the Trash: decrypt them first, delete them for good, or leave
// them. answered("decryptAndTrash" | "deletePermanently"); answered(undefined) on Cancel, a
// click beside it or Escape.
Popup {
    id: dialog

    property int count: 1

    signal answered(var result)
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property color orange: "#FF9800"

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
    width: parent ? Math.min(420, parent.width - 40) : 420
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onAboutToShow: settled = false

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
            Row {
                spacing: 12
                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: Colors.withAlpha(dialog.orange, 0.10)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "lock_reset"
                        size: 24
                        color: dialog.orange
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.text("encryptedTrashTitle")
                    font.family: Typography.family
                    font.pixelSize: Typography.titleLarge
                    font.weight: 700
                    color: dialog.scheme.onSurface
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "encryptedTrashMessage"
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.count === 1 ? dialog.texts.text("encryptedTrashOne")
                                         : dialog.texts.text("encryptedTrashMany").replace("{n}", String(dialog.count))
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                color: dialog.scheme.onSurface
            }
            Item { width: 1; height: 12 }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                lineHeight: 1.5
                text: dialog.texts.text("encryptedTrashNote")
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Colors.withAlpha(dialog.scheme.onSurface, 0.7)
            }
            Item { width: 1; height: 24 }
            Column {
                width: parent.width
                spacing: 12
                QuontaButton {
                    objectName: "decryptButton"
                    variant: QuontaButton.Variant.Primary
                    fullWidth: true
                    topPadding: 14
                    bottomPadding: 14
                    child: IconLabel {
                        icon: "history_edu"
                        iconSize: 20
                        color: Theme.colorScheme.onPrimary
                        text: dialog.texts.text("encryptedTrashDecrypt")
                    }
                    action: () => dialog.finish("decryptAndTrash")
                }
                QuontaButton {
                    objectName: "deleteButton"
                    variant: QuontaButton.Variant.Destructive
                    fullWidth: true
                    topPadding: 14
                    bottomPadding: 14
                    child: IconLabel {
                        icon: "delete_forever"
                        iconSize: 20
                        color: Theme.colorScheme.onError
                        text: dialog.texts.text("encryptedTrashDelete")
                    }
                    action: () => dialog.finish("deletePermanently")
                }
                QuontaButton {
                    objectName: "cancelButton"
                    variant: QuontaButton.Variant.Text
                    fullWidth: true
                    label: dialog.texts.text("encryptedTrashCancel")
                    action: () => dialog.finish(undefined)
                }
            }
        }
    }
}
