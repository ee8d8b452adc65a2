import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The stores of Quonta Mobile, in the glass frame over a dimmed window.
Popup {
    id: dialog

    readonly property var texts: Localization.current

    signal appStore()
    signal googlePlay()

    objectName: "mobileStoreDialog"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(460, parent.width - 40) : 460
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            Text {
                width: parent.width
                text: dialog.texts.text("appsDevicesMobileStoreTitle")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Text {
                width: parent.width
                text: dialog.texts.text("appsDevicesMobileStoreText")
                wrapMode: Text.Wrap
                lineHeight: 1.4
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.primaryTextColor
            }
            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: 8
                QuontaButton {
                    objectName: "mobileStoreGooglePlay"
                    variant: QuontaButton.Variant.Primary
                    icon: "shop"
                    label: "Google Play"
                    action: () => dialog.googlePlay()
                }
                QuontaButton {
                    objectName: "mobileStoreAppStore"
                    variant: QuontaButton.Variant.Secondary
                    icon: "phone_iphone"
                    label: "App Store"
                    action: () => dialog.appStore()
                }
                QuontaButton {
                    objectName: "mobileStoreCancel"
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("mobilePairingCancel")
                    action: () => dialog.close()
                }
            }
        }
    }
}
