import QtQuick
import QtQuick.Dialogs

// The chooser for one qimport manifest. answered(path) with a local path, answered(undefined)
// when cancelled. The file itself is not read here. Given its window, like every file dialog.
Item {
    id: root

    property string title
    // "Name (globs)" entries: Qt's own dialog does not filter by a bare glob.
    property var nameFilters: []
    property url startFolder
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        objectName: "qimportChooser"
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
