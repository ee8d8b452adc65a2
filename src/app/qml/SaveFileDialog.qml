import QtQuick
import QtQuick.Dialogs
import Quonta.Localization

// The desktop save dialog. answered(path) with a local path, answered(undefined) when cancelled.
// Given its window, like every file dialog (see FolderPickerDialog), and started in
// `startFolder` with `fileName` filled in.
Item {
    id: root

    property string title
    property string fileName
    property url startFolder
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        objectName: "saveFileChooser"
        title: root.title
        parentWindow: root.Window.window
        fileMode: FileDialog.SaveFile
        // Qt's own dialog names its button after opening a file, in English only.
        acceptLabel: Localization.current.text("saveFileDialogAccept")
        currentFolder: root.startFolder
        selectedFile: String(root.startFolder) === "" ? "" : root.startFolder + "/" + encodeURIComponent(root.fileName)
        onAccepted: {
            const url = selectedFile.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
