pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.BatchEditDialogs

// The rename's settings: the method, its texts (or the pattern with its tokens and numbering),
// the letter case, and the note that extensions stay.
Flickable {
    id: controls

    property BatchRenameDialogState state: null
    readonly property var texts: Localization.current
    readonly property bool active: state !== null && !state.applying
    readonly property string mode: state ? state.mode : "add"

    clip: true
    contentHeight: column.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    // The first field of the shown method takes the keys.
    onModeChanged: focusLater.start()
    // The fields show the settings as they stand, also those set from elsewhere.
    Connections {
        target: controls.state
        function onTextChanged() { addText.setText(controls.state.text) }
        function onFindChanged() { findText.setText(controls.state.find) }
        function onReplaceWithChanged() { replaceText.setText(controls.state.replaceWith) }
        function onPatternChanged() { patternText.setText(controls.state.pattern) }
    }
    Component.onCompleted: focusLater.start()
    // After the fields of the method have been shown.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: {
            if (controls.mode === "add") addText.takeFocus()
            else if (controls.mode === "replace") findText.takeFocus()
            else if (controls.mode === "pattern") patternText.takeFocus()
        }
    }

    component Heading: Text {
        color: Theme.current.secondaryTextColor
        font.family: Typography.family
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.6
    }

    Column {
        id: column
        x: 20
        y: 20
        width: controls.width - 40
        spacing: 10

        Heading { text: controls.texts.text("batchRenameMethod") }
        Repeater {
            model: [
                { mode: "add", icon: "add", title: "batchRenameAddText", hint: "batchRenameAddTextHint" },
                { mode: "replace", icon: "find_replace", title: "batchRenameReplaceText", hint: "batchRenameReplaceTextHint" },
                { mode: "pattern", icon: "auto_awesome", title: "batchRenameBuildPattern", hint: "batchRenameBuildPatternHint" }
            ]
            delegate: BatchOption {
                required property var modelData
                objectName: "batchRenameMode_" + modelData.mode
                width: column.width
                selected: controls.mode === modelData.mode
                active: controls.active
                icon: modelData.icon
                title: controls.texts.text(modelData.title)
                hint: controls.texts.text(modelData.hint)
                onChosen: controls.state.setMode(modelData.mode)
            }
        }
        Rectangle { width: column.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }

        // ---- add
        Column {
            width: column.width
            spacing: 10
            visible: controls.mode === "add"
            Heading { text: controls.texts.text("batchRenameText") }
            BatchTextInput {
                id: addText
                objectName: "batchRenameAddField"
                label: controls.texts.text("batchEditTextToAdd")
                hint: controls.texts.text("batchRenameExample")
                active: controls.active
                onEdited: text => controls.state.setText(text)
            }
            BatchChoice {
                objectName: "batchRenamePlacement"
                label: controls.texts.text("batchRenamePosition")
                active: controls.active
                value: controls.state ? controls.state.placement : "after"
                choices: [{ value: "before", label: controls.texts.text("batchRenameBeforeCurrentName") },
                          { value: "after", label: controls.texts.text("batchRenameAfterCurrentName") }]
                onPicked: value => controls.state.setPlacement(value === undefined ? "" : value)
            }
        }

        // ---- replace
        Column {
            width: column.width
            spacing: 10
            visible: controls.mode === "replace"
            Heading { text: controls.texts.text("batchRenameReplacement") }
            BatchTextInput {
                id: findText
                objectName: "batchRenameFindField"
                label: controls.texts.text("batchRenameFindInFilename")
                hint: controls.texts.text("batchRenameTextToReplace")
                active: controls.active
                onEdited: text => controls.state.setFind(text)
            }
            BatchTextInput {
                id: replaceText
                objectName: "batchRenameReplaceField"
                label: controls.texts.text("batchRenameReplaceWith")
                hint: controls.texts.text("batchRenameLeaveEmptyToRemove")
                active: controls.active
                onEdited: text => controls.state.setReplaceWith(text)
            }
        }

        // ---- pattern
        Column {
            width: column.width
            spacing: 10
            visible: controls.mode === "pattern"
            Heading { text: controls.texts.text("batchRenamePattern") }
            BatchTextInput {
                id: patternText
                objectName: "batchRenamePatternField"
                label: controls.texts.text("batchRenameNamingPattern")
                hint: "{name}-{n}"
                active: controls.active
                Component.onCompleted: setText(controls.state ? controls.state.pattern : "{name}-{n}")
                onEdited: text => controls.state.setPattern(text)
            }
            Flow {
                width: column.width
                spacing: 6
                Repeater {
                    model: [
                        { token: "{name}", label: controls.texts.text("batchRenameOriginalName") },
                        { token: "{n}", label: controls.texts.text("batchRenameNumber") },
                        { token: "{date}", label: controls.texts.text("batchRenameDateAdded") },
                        { token: "{title}", label: controls.texts.select("searchFieldLabel", "title") }
                    ]
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        objectName: "batchRenameToken_" + modelData.token
                        width: chipLabel.implicitWidth + 20
                        height: 28
                        radius: 14
                        color: Colors.withAlpha(Theme.colorScheme.primary, chipHover.hovered ? 0.16 : 0.08)
                        border.width: 1
                        border.color: Colors.withAlpha(Theme.colorScheme.primary, 0.3)
                        Text {
                            id: chipLabel
                            anchors.centerIn: parent
                            text: chip.modelData.label
                            color: Theme.colorScheme.primary
                            font.family: Typography.family
                            font.pixelSize: 12
                            font.weight: Font.Medium
                        }
                        HoverHandler { id: chipHover; cursorShape: Qt.PointingHandCursor }
                        TapHandler {
                            enabled: controls.active
                            onTapped: {
                                const cursor = controls.state.insertToken(chip.modelData.token, patternText.selectionStart, patternText.selectionEnd)
                                patternText.setText(controls.state.pattern)
                                patternText.placeCursor(cursor)
                            }
                        }
                    }
                }
            }
            Row {
                width: column.width
                spacing: 10
                BatchTextInput {
                    id: startText
                    objectName: "batchRenameStartField"
                    width: (column.width - 10) / 2
                    label: controls.texts.text("batchRenameStartAt")
                    active: controls.active
                    Component.onCompleted: setText(String(controls.state ? controls.state.startNumber : 1))
                    onEdited: text => controls.state.setStartNumberText(text)
                }
                BatchChoice {
                    objectName: "batchRenamePadding"
                    width: (column.width - 10) / 2
                    label: controls.texts.text("batchRenameNumberDigits")
                    active: controls.active
                    value: controls.state ? controls.state.padding : 1
                    choices: [{ value: 1, label: "1" }, { value: 2, label: "2" }, { value: 3, label: "3" }]
                    onPicked: value => controls.state.setPadding(value === undefined ? 1 : value)
                }
            }
        }

        Rectangle { width: column.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) }
        BatchChoice {
            objectName: "batchRenameLetterCase"
            label: controls.texts.text("batchRenameLetterCase")
            active: controls.active
            value: controls.state ? controls.state.letterCase : "none"
            choices: [{ value: "none", label: controls.texts.text("batchRenameKeepAsEntered") },
                      { value: "lower", label: controls.texts.text("batchRenameLowercase") },
                      { value: "upper", label: controls.texts.text("batchRenameUppercase") },
                      { value: "title", label: controls.texts.text("batchRenameTitleCase") }]
            onPicked: value => controls.state.setLetterCase(value === undefined ? "" : value)
        }
        Row {
            width: column.width
            spacing: 8
            MaterialIcon {
                name: "shield"
                size: 16
                color: Theme.current.secondaryTextColor
            }
            Text {
                width: column.width - 24
                text: controls.texts.text("batchRenameExtensionsPreserved")
                color: Theme.current.secondaryTextColor
                font.family: Typography.family
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
    }
}
