import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The library master password in front of a protected folder. The typed password is checked
// through `check` while the dialog stays open: a wrong one is said in a toast and the field is
// emptied; a right one answers answered(password). Cancel, Escape or a click beside it answer
// answered(undefined). Nothing typed is kept once it closed.
Popup {
    id: dialog

    property string folderName
    property string securityLevel
    property string customTitle
    property string customMessage
    property PasswordCheck check: null

    signal answered(var result)
    property bool settled: false
    property bool verifying: false
    readonly property alias field: field
    readonly property var texts: Localization.current
    readonly property var levelInfo: { texts; return SecurityLevels.info(securityLevel, Theme.colorScheme.primary) }
    readonly property color levelColor: levelInfo.color
    readonly property string levelLabel: levelInfo.label

    function finish(result) {
        if (settled)
            return
        settled = true
        field.text = ""
        close()
        answered(result)
    }
    function submit() {
        const text = field.text
        if (text.length === 0 || verifying || !check)
            return
        verifying = true
        check.verify(text)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: 400
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)
    onAboutToShow: settled = false
    onOpened: field.forceActiveFocus()

    Connections {
        target: dialog.check
        function onVerified(correct) {
            dialog.verifying = false
            if (correct) {
                dialog.finish(dialog.field.text)
                return
            }
            dialog.field.text = ""
            QuontaSnackBar.show(dialog.texts.text("unlockFolderIncorrect"))
        }
        function onFailed(message) {
            dialog.verifying = false
            QuontaSnackBar.show(dialog.texts.text("unlockFolderVerifyError").replace("{error}", message))
        }
    }

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: 400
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
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock"
                    size: 24
                    color: dialog.levelColor
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "unlockTitle"
                        text: dialog.customTitle.length > 0 ? dialog.customTitle : dialog.texts.text("unlockFolderTitle")
                        font.family: Typography.family
                        font.pixelSize: 18
                        font.weight: 600
                        color: Theme.current.primaryTextColor
                    }
                    Text {
                        objectName: "unlockLevel"
                        text: dialog.levelLabel
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        font.letterSpacing: 0.5
                        color: Colors.withAlpha(dialog.levelColor, 0.8)
                    }
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "unlockMessage"
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.customMessage.length > 0 ? dialog.customMessage
                                                      : dialog.texts.text("unlockFolderMessage").replace("{name}", dialog.folderName)
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.secondaryTextColor
            }
            Item { width: 1; height: 20 }
            Text {
                text: dialog.texts.text("unlockFolderPasswordLabel")
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: Theme.current.secondaryTextColor
            }
            Item { width: 1; height: 6 }
            TextField {
                id: field
                objectName: "passwordField"
                property bool obscured: true
                width: parent.width
                padding: 12
                rightPadding: 40
                echoMode: obscured ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.primaryTextColor
                selectByMouse: true
                readOnly: dialog.verifying
                background: Rectangle {
                    radius: 8
                    color: Theme.current.isDark ? Colors.withAlpha(Colors.white, 0.05) : Colors.withAlpha(Colors.black, 0.05)
                    border.width: 1
                    border.color: Theme.current.isDark ? Colors.withAlpha(Colors.white, 0.12) : Colors.withAlpha(Colors.black, 0.12)
                }
                onAccepted: dialog.submit()
                MaterialIcon {
                    objectName: "passwordEye"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: field.obscured ? "visibility_off" : "visibility"
                    size: 20
                    color: Theme.current.secondaryTextColor
                    TapHandler { onTapped: field.obscured = !field.obscured }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.right: parent.right
                spacing: 12
                QuontaButton {
                    objectName: "cancelButton"
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("unlockFolderCancel")
                    action: () => { if (!dialog.verifying) dialog.finish(undefined) }
                }
                QuontaButton {
                    objectName: "unlockButton"
                    variant: QuontaButton.Variant.Primary
                    action: () => dialog.submit()
                    child: IconLabel {
                        icon: "lock_open"
                        busy: dialog.verifying
                        text: dialog.texts.text("unlockFolderUnlock")
                    }
                }
            }
        }
    }
}
