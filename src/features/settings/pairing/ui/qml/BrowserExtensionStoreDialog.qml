import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The extension stores of the Web Clipper: choosing one opens it; dismissing closes the dialog.
Popup {
    id: dialog

    readonly property var texts: Localization.current

    signal storeChosen(string which)

    objectName: "browserExtensionStoreDialog"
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

    component StoreRow: ItemDelegate {
        id: row
        required property string which
        required property string label
        signal picked(string which)
        width: parent ? parent.width : 0
        objectName: "extensionStore:" + which
        text: label
        onClicked: row.picked(row.which)
        contentItem: Text {
            text: row.text
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: Theme.current.primaryTextColor
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 8
            color: row.hovered ? (Theme.isDark ? Colors.light(0.08) : Colors.shade(0.06)) : "transparent"
        }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12
            Text {
                width: parent.width
                text: dialog.texts.text("appsDevicesClipperTitle")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Text {
                width: parent.width
                text: dialog.texts.text("appsDevicesClipperStoreText")
                wrapMode: Text.Wrap
                lineHeight: 1.4
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.primaryTextColor
            }
            Column {
                width: parent.width
                StoreRow { onPicked: (which) => dialog.storeChosen(which); which: "chrome"; label: "Chrome Web Store" }
                StoreRow { onPicked: (which) => dialog.storeChosen(which); which: "edge"; label: "Microsoft Edge Add-ons" }
                StoreRow { onPicked: (which) => dialog.storeChosen(which); which: "firefox"; label: "Firefox Add-ons" }
            }
        }
    }
}
