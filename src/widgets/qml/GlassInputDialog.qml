import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A one-line text prompt over the whole window. answered(text) with the trimmed, non-empty
// text on confirm; answered(undefined) on cancel or dismissal. Blank text keeps it open.
Popup {
    id: dialog

    property string title
    property string initialValue
    property string hintText
    // The kit's words in the window's language, for an opener that names none.
    property string confirmLabel: Localization.current.text("dialogSave")
    property string cancelLabel: Localization.current.text("dialogCancel")
    // Why the last answer failed, shown under the field (the field keeps what was typed).
    property string errorText

    signal answered(var result)
    property bool settled: false
    readonly property alias field: field

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }
    function submit() {
        const text = field.text.trim()
        if (text.length === 0)
            return
        finish(text)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: 320
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onAboutToShow: {
        settled = false
        field.text = initialValue
    }
    // Typing replaces the old value at once.
    onOpened: {
        field.forceActiveFocus()
        field.select(0, initialValue.length)
    }

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: 320
        implicitHeight: column.implicitHeight + 40
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            Row {
                spacing: 8
                Text {
                    objectName: "titleIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    // Material "edit" (the installed Material font's outline pencil).
                    text: "\ue3c9"
                    font.family: "Material Icons"
                    font.pixelSize: Typography.headlineSmall
                    color: Theme.colorScheme.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.title
                    font.family: Typography.family
                    font.pixelSize: Typography.title
                    font.weight: 600
                    color: Theme.current.primaryTextColor
                }
            }
            Item { width: 1; height: 16 }
            TextField {
                id: field
                objectName: "inputField"
                width: parent.width
                padding: 12
                placeholderText: dialog.hintText
                placeholderTextColor: Theme.current.secondaryTextColor
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: 500
                color: Theme.current.primaryTextColor
                selectByMouse: true
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.colorScheme.outlineVariant.a > 0 ? Theme.colorScheme.outlineVariant
                                                                          : Theme.colorScheme.onBackground
                }
                onAccepted: dialog.submit()
            }
            Text {
                objectName: "errorText"
                visible: dialog.errorText !== ""
                width: parent.width
                topPadding: 8
                wrapMode: Text.Wrap
                text: dialog.errorText
                color: Theme.colorScheme.error
                font.family: Typography.family
                font.pixelSize: Typography.caption
            }
            Item { width: 1; height: 20 }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuontaButton {
                    objectName: "cancelButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.cancelLabel
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "confirmButton"
                    variant: QuontaButton.Variant.Primary
                    label: dialog.confirmLabel
                    action: () => dialog.submit()
                }
            }
        }
    }
}
