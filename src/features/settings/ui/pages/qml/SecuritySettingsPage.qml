pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Security: the library's master password. Set it up, change it, or turn it off (behind the
// unlock prompt and a confirmation; every encrypted file is decrypted first). One busy flag
// holds every button while a request runs.
Flickable {
    id: page

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property alias pageState: pst

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    SecurityPageState {
        id: pst
        context: page.context
        onToast: (message) => QuontaSnackBar.show(message)
        onDialogClosed: page.forceActiveFocus()
        onClearFields: (current) => {
            if (current)
                currentField.text = ""
            newField.text = ""
            confirmField.text = ""
        }
    }

    function t(key: string): string { return page.texts.text(key) }
    function has(words: string): bool { return page.searchQuery === "" || words.toLowerCase().indexOf(page.searchQuery) >= 0 }

    component Card: Rectangle {
        default property alias content: cardColumn.data
        width: column.width
        height: visible ? cardColumn.implicitHeight + 40 : 0
        radius: 12
        color: Theme.isDark ? Colors.light(0.03) : Colors.shade(0.02)
        border.width: 1
        border.color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08)
        Column {
            id: cardColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10
        }
    }
    component CardTitle: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.title
        font.weight: 700
        color: Theme.current.primaryTextColor
    }
    component CardText: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: Theme.current.secondaryTextColor
    }
    // Masked, no reveal control, nothing trimmed; Enter submits nothing.
    component PasswordField: TextField {
        required property string label
        width: parent ? parent.width : 0
        padding: 12
        echoMode: TextInput.Password
        passwordCharacter: "•"
        placeholderText: label
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: Theme.colorScheme.onSurface
        placeholderTextColor: Theme.colorScheme.onSurfaceVariant
        selectByMouse: true
        enabled: !pst.busy
        Accessible.name: label
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Theme.colorScheme.outlineVariant
        }
    }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48
        spacing: 16

        Column {
            objectName: "securityHeader"
            visible: page.has("library security password protection master key")
            width: column.width
            spacing: 4
            Text { width: parent.width; text: page.t("securityTitle"); wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.title; font.weight: 700; color: Theme.current.primaryTextColor }
            Text { width: parent.width; text: page.t("securitySubtitle"); wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.body; color: Theme.current.secondaryTextColor }
        }

        Item {
            objectName: "securityLoading"
            visible: pst.view === "loading"
            width: column.width
            height: visible ? 80 : 0
            QuontaBusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: parent.visible }
        }
        Text {
            objectName: "securityError"
            visible: pst.view === "error"
            width: column.width
            wrapMode: Text.Wrap
            text: page.t("securityError") + pst.errorText
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.colorScheme.error
        }

        Card {
            objectName: "securitySetupCard"
            visible: pst.view === "setup" && page.has("setup master password unified library password protection")
            MaterialIcon { name: "enhanced_encryption"; size: 32; color: Theme.current.accentColor }
            CardTitle { text: page.t("securitySetupTitle") }
            CardText { text: page.t("securitySetupText") }
            QuontaButton {
                objectName: "securitySetupButton"
                label: page.t("securitySetupButton")
                action: () => pst.startSetup()
            }
        }

        Card {
            objectName: "securityStatusCard"
            visible: pst.view === "status" && page.has("master protection active security password change disable")
            MaterialIcon { name: "verified_user"; size: 32; color: Theme.current.accentColor }
            CardTitle { text: page.t("securityActiveTitle") }
            CardText { text: page.t("securityActiveText") }
            Row {
                spacing: 8
                QuontaButton {
                    objectName: "securityChangeButton"
                    variant: QuontaButton.Variant.Text
                    enabled: !pst.busy
                    opacity: enabled ? 1 : 0.4
                    label: page.t("securityChange")
                    action: () => pst.startChange()
                }
                QuontaButton {
                    objectName: "securityDisableButton"
                    variant: QuontaButton.Variant.Text
                    enabled: !pst.busy
                    opacity: enabled ? 1 : 0.4
                    idleColor: Theme.colorScheme.error
                    activeColor: Theme.colorScheme.error
                    label: page.t("securityDisable")
                    action: () => pst.disable()
                }
            }
        }

        Column {
            id: form
            objectName: "securityPasswordForm"
            readonly property bool changeMode: pst.view === "changeForm"
            visible: pst.view === "setForm" || pst.view === "changeForm"
            width: Math.min(400, column.width)
            spacing: 12
            Text {
                width: parent.width
                text: form.changeMode ? page.t("securityChangeFormTitle") : page.t("securitySetFormTitle")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Text {
                visible: form.changeMode
                width: parent.width
                text: page.t("securityChangeWarning")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: Theme.colorScheme.error
            }
            PasswordField { id: currentField; objectName: "securityCurrentField"; visible: form.changeMode; label: page.t("securityCurrentPassword") }
            PasswordField { id: newField; objectName: "securityNewField"; label: form.changeMode ? page.t("securityNewPassword") : page.t("securityPassword") }
            PasswordField { id: confirmField; objectName: "securityConfirmField"; label: page.t("securityConfirmPassword") }
            Item {
                width: parent.width
                height: submitButton.height
                QuontaButton {
                    objectName: "securityCancelButton"
                    variant: QuontaButton.Variant.Text
                    enabled: !pst.busy
                    label: page.t("settingsCancel")
                    action: () => pst.cancelForm()
                }
                QuontaButton {
                    id: submitButton
                    objectName: "securitySubmitButton"
                    anchors.right: parent.right
                    enabled: !pst.busy
                    label: form.changeMode ? page.t("securityUpdate") : page.t("securitySave")
                    child: pst.busy ? submitSpinner : null
                    action: () => form.changeMode ? pst.submitChange(currentField.text, newField.text, confirmField.text)
                                                  : pst.submitSet(newField.text, confirmField.text)
                }
                QuontaBusyIndicator {
                    id: submitSpinner
                    x: submitButton.leftPadding
                    y: submitButton.topPadding
                    visible: pst.busy
                    running: visible
                    implicitWidth: 16
                    implicitHeight: 16
                }
            }
        }
    }
}
