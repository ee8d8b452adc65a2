import QtQuick
import QtQuick.Dialogs

// The chooser for one qimport manifest. answered(path) with a local path, answered(undefined)
// when cancelled. The file itself is not read here.
Item {
    id: root

    property string title
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        title: root.title
        fileMode: FileDialog.OpenFile
        nameFilters: ["*.qimport"]
        onAccepted: {
            const url = selectedFile.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
