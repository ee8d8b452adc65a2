import QtQuick
import QtQuick.Dialogs

// The desktop save dialog. answered(path) with a local path, answered(undefined) when cancelled.
Item {
    id: root

    property string title
    property string fileName
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        title: root.title
        fileMode: FileDialog.SaveFile
        currentFile: "file:///" + root.fileName
        onAccepted: {
            const url = selectedFile.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
