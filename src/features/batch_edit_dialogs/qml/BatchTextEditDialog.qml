pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.BatchEditDialogs

// The batch text edit dialog: the operation rail on the left, the text it needs on the right,
// the error and the buttons below. answered(count) once applied; answered(undefined) on Close,
// Cancel or Escape; a click beside it does nothing, and nothing closes it while it applies.
Popup {
    id: dialog
    objectName: "batchTextEditDialog"

    property BatchTextEditDialogState state: null
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property bool applying: state !== null && state.applying
    readonly property string operation: state ? state.operation : "append"
    // "Title" / "Titre", "Description", "Notes": in the window's language as it stands.
    readonly property string label: state ? texts.select("searchFieldLabel", state.field) : ""
    // The English texts name the field in lower case inside a sentence.
    readonly property string inlineLabel: texts.localeName.startsWith("fr") ? label : label.toLowerCase()
    readonly property bool multiLine: state !== null && state.multiLine
    signal answered(var result)

    function finish(result) {
        if (settled)
            return
        settled = true
        if (state)
            state.dismiss()
        close()
        answered(result)
    }
    function filled(name) {
        return texts.text(name).replace("{label}", inlineLabel).replace("{count}", state ? state.count : 0)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: applying ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(parent.width - 48, 720) : 720
    height: parent ? Math.min(parent.height - 48, 520) : 520
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: focusLater.start()
    // Once the popup holds the focus, the value field takes it.
    Timer { id: focusLater; interval: 0; onTriggered: valueInput.takeFocus() }

    Connections {
        target: dialog.state
        function onFinished(changed) { dialog.finish(changed) }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        borderRadius: 20
        blurSigma: 6
        showAmbientGlow: false

        Item {
            id: frame
            anchors.fill: parent

            Item {
                id: header
                width: frame.width
                height: 72
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 24
                    anchors.right: closeButton.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "batchTextTitle"
                        width: parent.width
                        text: dialog.texts.text("batchEditTitle").replace("{label}", dialog.inlineLabel)
                        color: Theme.colorScheme.onSurface
                        font.family: Typography.family
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: dialog.filled("batchEditTextDescription")
                        color: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                QuontaTooltip {
                    id: closeButton
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    message: dialog.texts.select("batchDialogLabel", "close")
                    QuontaButton {
                        objectName: "batchTextClose"
                        variant: QuontaButton.Variant.Text
                        icon: "close"
                        opacity: dialog.applying ? 0.4 : 1
                        action: dialog.applying ? null : () => dialog.finish(undefined)
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }
            }

            Item {
                id: body
                y: header.height
                width: frame.width
                height: frame.height - header.height - footer.height

                Flickable {
                    id: rail
                    width: 236
                    height: body.height
                    clip: true
                    contentHeight: railColumn.implicitHeight + 32
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: railColumn
                        x: 16
                        y: 16
                        width: rail.width - 32
                        spacing: 8
                        Text {
                            text: dialog.texts.text("batchEditChange")
                            color: Theme.current.secondaryTextColor
                            font.family: Typography.family
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.capitalization: Font.AllUppercase
                        }
                        Repeater {
                            model: [
                                { code: "append", icon: "add", title: "batchEditAddAfter", hint: "batchEditAddAfterHint" },
                                { code: "prepend", icon: "keyboard_double_arrow_left", title: "batchEditAddBefore", hint: "batchEditAddBeforeHint" },
                                { code: "replace", icon: "swap_horiz", title: "batchEditReplace", hint: "batchEditReplaceHint" },
                                { code: "replace_text", icon: "find_replace", title: "batchRenameReplaceText", hint: "batchRenameTextToReplace" },
                                { code: "clear", icon: "backspace", title: "batchEditClear", hint: "batchEditClearHint" }
                            ]
                            delegate: BatchOption {
                                required property var modelData
                                objectName: "batchTextOperation_" + modelData.code
                                width: railColumn.width
                                selected: dialog.operation === modelData.code
                                active: !dialog.applying
                                icon: modelData.icon
                                title: dialog.texts.text(modelData.title)
                                hint: dialog.texts.text(modelData.hint)
                                onChosen: dialog.state.setOperation(modelData.code)
                            }
                        }
                    }
                }
                Rectangle { x: rail.width; width: 1; height: body.height; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }

                // ---- the editor pane
                Column {
                    id: pane
                    x: rail.width + 25
                    y: 20
                    width: body.width - x - 24
                    spacing: 10

                    Text {
                        visible: dialog.operation !== "clear"
                        width: pane.width
                        text: dialog.operation === "replace_text" ? dialog.texts.text("batchRenameTextToReplace")
                              : dialog.operation === "replace" ? dialog.texts.text("batchEditNewField").replace("{label}", dialog.inlineLabel)
                              : dialog.texts.text("batchEditTextToAdd")
                        color: Theme.colorScheme.onSurface
                        font.family: Typography.family
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Text {
                        visible: dialog.operation === "append" || dialog.operation === "prepend" || dialog.operation === "replace"
                        width: pane.width
                        wrapMode: Text.Wrap
                        text: dialog.operation === "append" ? dialog.texts.text("batchEditAppendDescription")
                              : dialog.operation === "prepend" ? dialog.texts.text("batchEditPrependDescription")
                              : dialog.texts.text("batchEditReplacementDescription")
                        color: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: 12
                    }
                    BatchTextInput {
                        id: findInput
                        objectName: "batchTextFindField"
                        visible: dialog.operation === "replace_text"
                        hint: dialog.texts.text("batchRenameTextToReplace")
                        lines: dialog.multiLine ? 2 : 1
                        active: !dialog.applying
                        onEdited: text => dialog.state.setFind(text)
                    }
                    Text {
                        visible: dialog.operation === "replace_text"
                        width: pane.width
                        text: dialog.texts.text("batchRenameReplaceWith")
                        color: Theme.colorScheme.onSurface
                        font.family: Typography.family
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    BatchTextInput {
                        id: valueInput
                        objectName: "batchTextValueField"
                        visible: dialog.operation !== "clear"
                        hint: dialog.operation === "replace_text" ? dialog.texts.text("batchRenameLeaveEmptyToRemove")
                              : dialog.operation === "replace" ? dialog.texts.text("batchEditEnterReplacement")
                              : dialog.texts.text("batchEditEnterText")
                        lines: !dialog.multiLine ? 1 : dialog.operation === "replace_text" ? 3 : 5
                        active: !dialog.applying
                        onEdited: text => dialog.state.setValue(text)
                    }
                    BatchChoice {
                        objectName: "batchTextSeparator"
                        visible: dialog.operation === "append" || dialog.operation === "prepend"
                        label: dialog.texts.text("batchEditSeparateWith")
                        active: !dialog.applying
                        value: dialog.state ? dialog.state.separatorIndex : 0
                        choices: [{ value: 0, label: dialog.texts.text("batchEditSpace") },
                                  { value: 1, label: dialog.texts.text("batchEditNewLine") },
                                  { value: 2, label: dialog.texts.text("batchEditBlankLine") },
                                  { value: 3, label: dialog.texts.text("batchEditNothing") }]
                        onPicked: value => dialog.state.setSeparatorIndex(value === undefined ? -1 : value)
                    }
                    Row {
                        visible: dialog.operation === "replace_text"
                        width: pane.width
                        spacing: 8
                        MaterialIcon { name: "info_outline"; size: 16; color: Theme.current.secondaryTextColor }
                        Text {
                            width: pane.width - 24
                            text: dialog.texts.text("batchRenameLeaveEmptyToRemove")
                            color: Theme.current.secondaryTextColor
                            font.family: Typography.family
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                    }
                    Rectangle {
                        objectName: "batchTextNote"
                        visible: dialog.operation === "replace" || dialog.operation === "clear"
                        width: pane.width
                        height: note.implicitHeight + 24
                        radius: 10
                        readonly property color ink: dialog.operation === "clear" ? Theme.colorScheme.error : Theme.colorScheme.primary
                        color: Colors.withAlpha(ink, 0.08)
                        border.width: 1
                        border.color: Colors.withAlpha(ink, 0.3)
                        MaterialIcon {
                            x: 12
                            y: 12
                            name: "info_outline"
                            size: 18
                            color: parent.ink
                        }
                        Text {
                            id: note
                            x: 40
                            y: 12
                            width: parent.width - 52
                            wrapMode: Text.Wrap
                            text: dialog.operation === "clear" ? dialog.filled("batchEditClearField") : dialog.filled("batchEditReplaceOnlyField")
                            color: Theme.colorScheme.onSurface
                            font.family: Typography.family
                            font.pixelSize: 12
                        }
                    }
                }
            }

            Item {
                id: footer
                anchors.bottom: parent.bottom
                width: frame.width
                height: 68
                Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }
                Row {
                    id: errorRow
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: footer.width - x - buttons.width - 40
                    spacing: 8
                    visible: dialog.state !== null && dialog.state.errorText !== ""
                    MaterialIcon { name: "error_outline"; size: 18; color: Theme.colorScheme.error }
                    Text {
                        objectName: "batchTextError"
                        width: errorRow.width - 26
                        text: dialog.state ? dialog.state.errorText : ""
                        color: Theme.colorScheme.error
                        font.family: Typography.family
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    QuontaButton {
                        objectName: "batchTextCancel"
                        variant: QuontaButton.Variant.Text
                        label: dialog.texts.select("batchDialogLabel", "cancel")
                        opacity: dialog.applying ? 0.4 : 1
                        action: dialog.applying ? null : () => dialog.finish(undefined)
                    }
                    QuontaButton {
                        objectName: "batchTextApply"
                        readonly property bool ready: dialog.state !== null && dialog.state.canApply
                        variant: QuontaButton.Variant.Primary
                        label: dialog.applying ? dialog.texts.text("batchEditApplying")
                                               : dialog.texts.text("batchEditApplyTo").replace("{count}", dialog.state ? dialog.state.count : 0)
                        opacity: ready || dialog.applying ? 1 : 0.45
                        action: ready ? () => dialog.state.apply() : null
                    }
                }
            }
        }
    }
}
