import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Protecting a folder or changing its protection. The first time it asks for the library
// password (set as the master password); once one exists it asks only for the level, and the
// form confirms the master password when encryption is chosen. answered({password,
// securityLevel}) once the form accepted; answered(undefined) on Cancel, a click beside it or
// Escape. Nothing typed is kept once it closed.
Popup {
    id: dialog

    property SetPasswordForm form: null
    property bool isUpdate: false

    signal answered(var result)
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property bool withMaster: form ? form.hasMasterPassword : false
    readonly property alias passwordField: passwordField
    readonly property alias confirmField: confirmField

    function finish(result) {
        if (settled)
            return
        settled = true
        passwordField.text = ""
        confirmField.text = ""
        if (form)
            form.dismiss()
        close()
        answered(result)
    }
    function submit() {
        if (form)
            form.submit(passwordField.text, confirmField.text)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(380, parent.width - 40) : 380
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)
    onAboutToShow: settled = false

    Connections {
        target: dialog.form
        function onAccepted(password, securityLevel) {
            dialog.finish({password: password, securityLevel: securityLevel})
        }
    }

    component PasswordField: TextField {
        id: input
        property bool obscured: true
        width: parent.width
        padding: 12
        rightPadding: 36
        echoMode: obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: Theme.colorScheme.onSurface
        placeholderTextColor: Theme.colorScheme.onSurfaceVariant
        selectByMouse: true
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Theme.colorScheme.outlineVariant
        }
        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: input.obscured ? "visibility_off" : "visibility"
            size: 18
            color: Theme.colorScheme.onSurfaceVariant
            TapHandler { onTapped: input.obscured = !input.obscured }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: 380
        implicitHeight: column.implicitHeight + 48
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            Row {
                spacing: 10
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock"
                    outlined: true
                    size: 21
                    color: dialog.scheme.primary
                }
                Text {
                    objectName: "setPasswordTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    // A longer title (French) wraps beside the lock instead of running out of the card.
                    width: column.width - 31
                    wrapMode: Text.Wrap
                    text: dialog.texts.text(dialog.isUpdate ? "setPasswordTitleUpdate"
                                            : dialog.withMaster ? "setPasswordTitleWithMaster" : "setPasswordTitleFirst")
                    font.family: Typography.family
                    font.pixelSize: 17
                    font.weight: 600
                    color: dialog.scheme.onSurface
                }
            }
            Item { width: 1; height: 10 }
            Rectangle {
                objectName: "masterActiveCard"
                visible: dialog.withMaster
                width: parent.width
                height: visible ? activeColumn.implicitHeight + 32 : 0
                radius: 12
                color: Colors.withAlpha(dialog.scheme.primary, 0.05)
                border.width: 1
                border.color: Colors.withAlpha(dialog.scheme.primary, 0.10)
                Column {
                    id: activeColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Row {
                        spacing: 10
                        MaterialIcon { name: "shield"; size: 18; color: dialog.scheme.primary }
                        Text {
                            text: dialog.texts.text("setPasswordActiveTitle")
                            font.family: Typography.family
                            font.pixelSize: 14
                            font.weight: 700
                            color: dialog.scheme.onSurface
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: dialog.texts.text("setPasswordActiveBody")
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: dialog.scheme.onSurfaceVariant
                    }
                }
            }
            Column {
                visible: !dialog.withMaster
                width: parent.width
                spacing: 0
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: dialog.texts.text("setPasswordHint")
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: dialog.scheme.onSurfaceVariant
                }
                Item { width: 1; height: 16 }
                PasswordField {
                    id: passwordField
                    objectName: "passwordField"
                    placeholderText: dialog.texts.text("setPasswordNewLabel")
                    onAccepted: dialog.submit()
                }
                Item { width: 1; height: 12 }
                PasswordField {
                    id: confirmField
                    objectName: "confirmField"
                    placeholderText: dialog.texts.text("setPasswordConfirmLabel")
                    onAccepted: dialog.submit()
                }
            }
            Item { width: 1; height: 16 }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: dialog.form ? dialog.form.countsLoading : false
                running: visible
                width: 28
                height: visible ? 28 : 0
            }
            SecurityLevelSelector {
                objectName: "levelSelector"
                visible: dialog.form ? !dialog.form.countsLoading : true
                width: parent.width
                selectedLevel: dialog.form ? dialog.form.securityLevel : "ui_only"
                linkedFileCount: dialog.form ? dialog.form.linkedFileCount : 0
                onChanged: level => { if (dialog.form) dialog.form.securityLevel = level }
            }
            Item { width: 1; height: 12; visible: errorBox.visible }
            Rectangle {
                id: errorBox
                objectName: "errorBox"
                visible: dialog.form ? dialog.form.error.length > 0 : false
                width: parent.width
                height: visible ? errorRow.implicitHeight + 16 : 0
                radius: 8
                color: Colors.withAlpha(dialog.scheme.error, 0.30)
                Row {
                    id: errorRow
                    x: 12
                    y: 8
                    width: parent.width - 24
                    spacing: 8
                    MaterialIcon { name: "warning"; size: 16; color: dialog.scheme.error }
                    Text {
                        objectName: "errorText"
                        width: parent.width - 24
                        wrapMode: Text.Wrap
                        text: dialog.form ? dialog.form.error : ""
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: dialog.scheme.error
                    }
                }
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuontaButton {
                    objectName: "cancelButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("setPasswordCancel")
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "protectButton"
                    variant: QuontaButton.Variant.Primary
                    action: () => dialog.submit()
                    child: IconLabel {
                        icon: "lock"
                        text: dialog.texts.text(dialog.isUpdate ? "setPasswordUpdate" : "setPasswordProtect")
                    }
                }
            }
        }
    }
}
