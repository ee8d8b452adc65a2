import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// The shown invitation: copy its connection code, or scan its QR code.
Column {
    id: card

    property string payload
    property string baseUri
    readonly property var texts: Localization.current

    signal copy()

    objectName: "mobilePairingQrCard"
    spacing: 10

    QuontaButton {
        objectName: "mobilePairingCopyCode"
        variant: QuontaButton.Variant.Text
        icon: "content_copy"
        label: card.texts.text("mobilePairingCopyCode")
        action: () => card.copy()
    }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: card.texts.text("mobilePairingScanHint")
        font.family: Typography.family
        font.pixelSize: Typography.small
        font.italic: true
        color: Theme.current.secondaryTextColor
    }
    TextEdit {
        objectName: "mobilePairingAddress"
        visible: card.baseUri !== ""
        width: parent.width
        readOnly: true
        selectByMouse: true
        text: card.baseUri
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.current.primaryTextColor
    }
    Rectangle {
        objectName: "mobilePairingQrBox"
        width: 232
        height: 232
        radius: 8
        color: "white"
        MobilePairingQrCode {
            objectName: "mobilePairingQrCode"
            anchors.fill: parent
            anchors.margins: 8
            text: card.payload
        }
    }
}
