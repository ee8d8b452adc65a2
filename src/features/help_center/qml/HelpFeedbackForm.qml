pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.HelpCenter

// The suggestion or bug-report form. Its three fields show the texts the help center's state
// holds, so switching between the two forms keeps what was typed.
Column {
    id: form

    property HelpCenterState helpState: null
    property bool bugReport: false

    readonly property real lineHeight: detailsField.font.pixelSize * 1.45

    component FieldLabel: Text {
        font.family: Typography.family
        font.pixelSize: 12
        font.weight: 700
        color: Theme.current.primaryTextColor
    }
    component InputBox: Rectangle {
        property bool focused: false
        radius: 8
        color: Qt.alpha(Theme.colorScheme.surfaceContainerHighest, 0.28)
        border.width: 1
        border.color: focused ? Theme.colorScheme.primary : Qt.alpha(Theme.colorScheme.outlineVariant, 0.55)
    }
    component ButtonFace: Row {
        id: face
        property string icon
        property string text
        property color color
        // The button places a replacement face at its corner: the padding is the face's own.
        x: 16
        y: 10
        spacing: 8
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: face.icon
            size: 18
            color: face.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: face.text
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            font.weight: 600
            color: face.color
        }
    }

    HelpSectionTitle {
        width: parent.width
        title: Localization.current.text(form.bugReport ? "helpBugTitle" : "helpSuggestionTitle")
        subtitle: Localization.current.text(form.bugReport ? "helpBugSubtitle" : "helpSuggestionSubtitle")
    }
    Item { width: 1; height: 18 }

    FieldLabel { text: Localization.current.text("helpFieldTitle") }
    Item { width: 1; height: 6 }
    TextField {
        id: titleField
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        objectName: "helpTitleField"
        width: parent.width
        placeholderText: Localization.current.text(form.bugReport ? "helpBugTitleHint" : "helpSuggestionTitleHint")
        placeholderTextColor: Theme.current.secondaryTextColor
        color: Theme.current.primaryTextColor
        font.family: Typography.family
        font.pixelSize: Typography.body
        background: InputBox { focused: titleField.activeFocus }
        onTextEdited: if (form.helpState) form.helpState.title = text
        Binding on text { value: form.helpState ? form.helpState.title : "" }
    }
    Item { width: 1; height: 14 }

    FieldLabel { text: Localization.current.text("helpFieldDetails") }
    Item { width: 1; height: 6 }
    TextArea {
        id: detailsField
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        objectName: "helpDetailsField"
        width: parent.width
        // Seven lines at first, growing to ten.
        height: Math.min(Math.max(implicitHeight, 7 * form.lineHeight + topPadding + bottomPadding),
                         10 * form.lineHeight + topPadding + bottomPadding)
        wrapMode: TextEdit.Wrap
        placeholderText: Localization.current.text(form.bugReport ? "helpBugDetailsHint" : "helpSuggestionDetailsHint")
        placeholderTextColor: Theme.current.secondaryTextColor
        color: Theme.current.primaryTextColor
        font.family: Typography.family
        font.pixelSize: Typography.body
        background: InputBox { focused: detailsField.activeFocus }
        onTextChanged: if (form.helpState && form.helpState.details !== text) form.helpState.details = text
        Binding on text { value: form.helpState ? form.helpState.details : "" }
    }
    Item { width: 1; height: 14 }

    FieldLabel { text: Localization.current.text("helpFieldEmail") }
    Item { width: 1; height: 6 }
    TextField {
        id: emailField
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        objectName: "helpEmailField"
        width: parent.width
        inputMethodHints: Qt.ImhEmailCharactersOnly
        placeholderText: Localization.current.text("helpEmailHint")
        placeholderTextColor: Theme.current.secondaryTextColor
        color: Theme.current.primaryTextColor
        font.family: Typography.family
        font.pixelSize: Typography.body
        background: InputBox { focused: emailField.activeFocus }
        onTextEdited: if (form.helpState) form.helpState.email = text
        Binding on text { value: form.helpState ? form.helpState.email : "" }
    }
    Item { width: 1; height: 16 }

    Text {
        width: parent.width
        text: Localization.current.text("helpFormNote").replace("{email}", HelpCenterLinks.supportEmail)
        wrapMode: Text.Wrap
        lineHeight: 1.35
        font.family: Typography.family
        font.pixelSize: 12
        color: Theme.current.secondaryTextColor
    }
    Item { width: 1; height: 18 }

    Item {
        width: parent.width
        height: buttons.height
        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 12
            readonly property bool ready: form.helpState !== null && form.helpState.canSend

            QuontaButton {
                objectName: "helpCopyDraft"
                variant: QuontaButton.Variant.Secondary
                enabled: buttons.ready
                opacity: enabled ? 1 : 0.38
                action: () => form.helpState.copyFeedback()
                child: ButtonFace {
                    icon: "content_copy"
                    text: Localization.current.text("helpCopyDraft")
                    color: Theme.colorScheme.onSurface
                }
            }
            QuontaButton {
                objectName: "helpSend"
                variant: QuontaButton.Variant.Primary
                enabled: buttons.ready
                opacity: enabled || (form.helpState && form.helpState.sending) ? 1 : 0.38
                action: () => form.helpState.submitFeedback()
                child: ButtonFace {
                    readonly property bool sending: form.helpState !== null && form.helpState.sending
                    icon: sending ? "sync" : "send"
                    text: Localization.current.text(sending ? "helpSending" : "helpSend")
                    color: Theme.colorScheme.onPrimary
                }
            }
        }
    }
}
