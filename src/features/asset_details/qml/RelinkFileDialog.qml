import QtQuick
import QtQuick.Dialogs

// The desktop file-open dialog for the file a missing asset should point at. answered(path)
// with a local path, answered(undefined) when cancelled.
Item {
    id: root

    property url startFolder
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        objectName: "relinkFileChooser"
        parentWindow: root.Window.window
        fileMode: FileDialog.OpenFile
        currentFolder: root.startFolder
        onAccepted: {
            const url = selectedFile.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
