import QtQuick
import QtQuick.Dialogs

// The desktop file-open dialog for one file of a menu action (a thumbnail picture, a file to
// relink). answered(path) with a local path, answered(undefined) when cancelled. Given its
// window, like every file dialog of the kit.
Item {
    id: root

    property string title
    property var nameFilters: []
    property url startFolder
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        objectName: "menuFileChooser"
        title: root.title
        parentWindow: root.Window.window
        fileMode: FileDialog.OpenFile
        currentFolder: root.startFolder
        nameFilters: root.nameFilters.length > 0 ? root.nameFilters : ["*"]
        onAccepted: {
            const url = selectedFile.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
