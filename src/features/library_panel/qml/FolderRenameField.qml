import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// A folder row's name field while it is renamed: it opens with the name, and Enter or a press
// elsewhere saves what was typed, Escape keeps the old name.
TextField {
    id: field
    property Item row: null // FolderRow

    objectName: "folderRenameField"
    padding: 0
    leftPadding: 0
    background: null
    font.family: Typography.family
    font.pixelSize: 12
    color: Theme.current.primaryTextColor
    selectByMouse: true
    onAccepted: if (field.row) field.row.submit()
    Keys.onEscapePressed: event => {
        event.accepted = true
        if (field.row && field.row.panel)
            field.row.panel.cancelRename()
    }
    // A press anywhere else keeps the typed name.
    onActiveFocusChanged: if (!activeFocus && field.row && field.row.editing) field.row.submit()
}
