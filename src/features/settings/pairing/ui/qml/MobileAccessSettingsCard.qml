pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// The library's switch for read-only mobile access and, while it is on, the pairing view for the
// loopback API's port, the phones' server's port and the library (a new view for each new triple).
Column {
    id: card

    property SettingsContext context: null
    readonly property var texts: Localization.current
    readonly property alias cardState: pst
    readonly property bool pairingKnown: pst.apiPort > 0 && pst.mobilePort > 0 && pst.libraryId !== ""

    spacing: 12

    MobileAccessCardState {
        id: pst
        context: card.context
        onToast: (message) => QuontaSnackBar.show(message)
    }

    function t(key: string): string { return card.texts.text(key) }

    component Panel: Rectangle {
        default property alias content: panelColumn.data
        width: card.width
        height: visible ? panelColumn.implicitHeight + 32 : 0
        radius: 12
        color: Theme.isDark ? Colors.light(0.03) : Colors.shade(0.02)
        border.width: 1
        border.color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08)
        Column {
            id: panelColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
        }
    }

    Panel {
        objectName: "mobileAccessPanel"
        Item {
            visible: pst.loading
            width: parent.width
            height: visible ? 48 : 0
            QuontaBusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: parent.visible }
        }
        Row {
            visible: pst.loadFailed
            width: parent.width
            spacing: 12
            Text {
                width: parent.width - retryLoad.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: card.t("mobileAccessLoadFailed")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.colorScheme.error
            }
            QuontaButton {
                id: retryLoad
                objectName: "mobileAccessRetryLoad"
                variant: QuontaButton.Variant.Secondary
                icon: "refresh"
                label: card.t("mobilePairingRetry")
                action: () => pst.retryLoad()
            }
        }
        Row {
            visible: !pst.loading && !pst.loadFailed
            width: parent.width
            spacing: 12
            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "phonelink_lock"; size: 28; color: Theme.current.accentColor }
            Column {
                width: parent.width - 28 - accessSwitch.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: card.t("mobileAccessTitle")
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    font.weight: 600
                    color: Theme.current.primaryTextColor
                }
                Text {
                    width: parent.width
                    text: card.t("mobileAccessText")
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.secondaryTextColor
                }
            }
            Switch {
                id: accessSwitch
                objectName: "mobileAccessSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checked: pst.enabled
                enabled: !pst.saving
                Accessible.name: card.t("mobileAccessTitle")
                onToggled: {
                    pst.setAccess(checked)
                    checked = Qt.binding(() => pst.enabled)
                }
            }
        }
    }

    Panel {
        objectName: "mobilePairingPanel"
        visible: !pst.loading && !pst.loadFailed && pst.enabled
        Column {
            visible: !card.pairingKnown
            width: parent.width
            spacing: 10
            Text {
                text: card.t("mobilePairingPairedDevices")
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 600
                color: Theme.current.primaryTextColor
            }
            Text {
                objectName: "mobilePairingPortNotReady"
                width: parent.width
                text: card.t("mobilePairingNotReady")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.secondaryTextColor
            }
            QuontaButton {
                objectName: "mobilePairingPortRetry"
                visible: pst.canRetryPort
                variant: QuontaButton.Variant.Secondary
                icon: "refresh"
                label: card.t("mobilePairingRetry")
                action: () => pst.retryPort()
            }
        }
        // One view per (API port, library, mobile port): a new triple makes a new view.
        Repeater {
            model: card.pairingKnown ? [pst.apiPort + "|" + pst.libraryId + "|" + pst.mobilePort] : []
            DesktopPairingV2Status {
                required property string modelData
                width: parent ? parent.width : 0
                context: card.context
                apiPort: pst.apiPort
                mobilePort: pst.mobilePort
                libraryId: pst.libraryId
                lanAddress: pst.lanAddress
            }
        }
    }
}
