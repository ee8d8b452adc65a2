pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// The devices linked to the library, each with pause, allow and revoke, and "Connect a mobile
// device", which shows an invitation as a QR code until a new device pairs with it, the user
// cancels it or it expires. Opens on the not-ready form until the readiness probe answers.
Column {
    id: view

    property SettingsContext context: null
    property int apiPort
    property int mobilePort
    property string libraryId
    property string lanAddress
    readonly property var texts: Localization.current
    readonly property alias viewState: pst
    readonly property bool ready: pst.runtimeSupported && view.lanAddress !== ""

    objectName: "desktopPairingView"
    spacing: 10

    PairingViewState {
        id: pst
        context: view.context
        apiPort: view.apiPort
        mobilePort: view.mobilePort
        libraryId: view.libraryId
        lanAddress: view.lanAddress
        onDialogClosed: view.forceActiveFocus()
    }
    Component.onCompleted: pst.start()

    function t(key: string): string { return view.texts.text(key) }

    component BodyText: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: Theme.current.secondaryTextColor
    }

    Item {
        width: parent.width
        height: Math.max(heading.implicitHeight, connectButton.visible ? connectButton.height : 0)
        Text {
            id: heading
            anchors.verticalCenter: parent.verticalCenter
            text: view.t("mobilePairingPairedDevices")
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            font.weight: 600
            color: Theme.current.primaryTextColor
        }
        QuontaButton {
            id: connectButton
            objectName: "mobilePairingConnect"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: view.ready && !pst.hasInvitation
            enabled: !pst.busy
            icon: "add_link"
            label: view.t("mobilePairingConnect")
            action: () => pst.createInvitation()
        }
    }

    // Not ready: no address, or the probe said no (or has not answered yet).
    BodyText {
        objectName: "mobilePairingNotReadyText"
        visible: !view.ready
        text: view.lanAddress === "" ? view.t("mobilePairingNoLanAddress") : view.t("mobilePairingNotReady")
    }
    QuontaButton {
        objectName: "mobilePairingReadinessRetry"
        visible: !view.ready && !pst.runtimeSupported
        enabled: !pst.busy
        variant: QuontaButton.Variant.Secondary
        icon: "refresh"
        label: view.t("mobilePairingRetry")
        action: () => pst.retryReadiness()
    }

    // Listing.
    BodyText {
        objectName: "mobilePairingEmpty"
        visible: view.ready && !pst.hasInvitation && pst.devices.count === 0 && !pst.busy && !pst.loadFailed
        text: view.t("mobilePairingNoDevices")
    }
    Row {
        visible: view.ready && !pst.hasInvitation && pst.loadFailed
        width: parent.width
        spacing: 12
        BodyText {
            width: parent.width - listRetry.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: view.t("mobilePairingLoadFailed")
            color: Theme.colorScheme.error
        }
        QuontaButton {
            id: listRetry
            objectName: "mobilePairingListRetry"
            enabled: !pst.busy
            variant: QuontaButton.Variant.Secondary
            icon: "refresh"
            label: view.t("mobilePairingRetry")
            action: () => pst.refreshDevices()
        }
    }
    Repeater {
        model: view.ready && !pst.hasInvitation ? pst.devices : null
        MobilePairingV2DeviceCard {
            width: view.width
            busy: pst.busy
            onToggle: (wanted) => pst.setDeviceEnabled(deviceId, wanted)
            onRevoke: pst.revokeDevice(deviceId, displayName)
        }
    }

    // Inviting.
    MobilePairingV2QrCard {
        visible: view.ready && pst.hasInvitation
        width: parent.width
        payload: pst.payload
        baseUri: pst.baseUri
        onCopy: pst.copyInvitation()
    }
    QuontaButton {
        objectName: "mobilePairingCancelInvitation"
        visible: view.ready && pst.hasInvitation
        variant: QuontaButton.Variant.Text
        label: view.t("mobilePairingCancel")
        action: () => pst.cancelInvitation()
    }

    ProgressBar {
        objectName: "mobilePairingProgress"
        visible: view.ready && pst.busy
        width: parent.width
        indeterminate: true
    }
    BodyText {
        objectName: "mobilePairingCreateFailed"
        visible: view.ready && pst.createFailed
        text: view.t("mobilePairingCreateFailed")
        color: Theme.colorScheme.error
    }
}
