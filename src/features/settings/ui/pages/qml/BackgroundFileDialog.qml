import QtQuick
import QtQuick.Dialogs

// The desktop file-open dialog for one 3D background file, filtered by the extensions of its
// type. answered(path) with a local path, answered(undefined) when cancelled.
Item {
    id: root

    property url startFolder
    property var nameFilters: []
    property string title
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        objectName: "backgroundFileChooser"
        title: root.title
        parentWindow: root.Window.window
        fileMode: FileDialog.OpenFile
        currentFolder: root.startFolder
        nameFilters: root.nameFilters
        onAccepted: {
            const url = selectedFile.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
