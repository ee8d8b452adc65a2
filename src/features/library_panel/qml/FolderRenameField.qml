import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// A folder row's name field while it is renamed: it opens with the name, and Enter or a press
// elsewhere saves what was typed, Escape keeps the old name.
TextField {
    id: field
    // Whether the row still renames (set by the row).
    property bool editing: false
    // The typed name is to be saved; the field is to close without saving.
    signal submitted()
    signal cancelled()

    objectName: "folderRenameField"
    padding: 0
    leftPadding: 0
    background: null
    font.family: Typography.family
    font.pixelSize: 12
    color: Theme.current.primaryTextColor
    selectByMouse: true
    onAccepted: field.submitted()
    Keys.onEscapePressed: event => {
        event.accepted = true
        field.cancelled()
    }
    // A press anywhere else keeps the typed name.
    onActiveFocusChanged: if (!activeFocus && field.editing) field.submitted()
}
