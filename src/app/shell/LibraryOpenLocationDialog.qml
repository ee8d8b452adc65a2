import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// Where a library opens: this window or one of its own. answered({behavior, remember}) on a
// choice; answered(undefined) on Cancel, the barrier or Escape.
Popup {
    id: dialog

    readonly property var texts: Localization.current
    property bool remember: false
    property bool settled: false
    signal answered(var result)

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
    width: parent ? Math.min(560, parent.width - 40) : 560
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)

    // The dialog reaches its parts by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        borderRadius: 22
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 0
            Text {
                width: parent.width
                text: dialog.texts.text("libraryOpenTitle")
                font.family: Typography.family
                font.pixelSize: Typography.headline
                font.bold: true
                color: Theme.current.primaryTextColor
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.texts.text("libraryOpenQuestion")
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                color: Theme.current.secondaryTextColor
            }
            Item { width: 1; height: 12 }
            Item {
                objectName: "rememberRow"
                width: parent.width
                height: 36
                QuontaCheckBox {
                    id: box
                    objectName: "rememberBox"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: dialog.remember
                    onToggled: dialog.remember = checked
                }
                Text {
                    anchors.left: box.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.text("libraryOpenDontShowAgain")
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    color: Theme.current.primaryTextColor
                }
                TapHandler { onTapped: dialog.remember = !dialog.remember }
            }
            Item { width: 1; height: 20 }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuontaButton {
                    objectName: "cancelButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("libraryOpenCancel")
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "currentWindowButton"
                    variant: QuontaButton.Variant.Secondary
                    label: dialog.texts.text("libraryOpenCurrentWindow")
                    action: () => dialog.finish({ behavior: "currentWindow", remember: dialog.remember })
                }
                QuontaButton {
                    objectName: "newWindowButton"
                    variant: QuontaButton.Variant.Primary
                    label: dialog.texts.text("libraryOpenNewWindow")
                    action: () => dialog.finish({ behavior: "newWindow", remember: dialog.remember })
                }
            }
        }
    }
}
