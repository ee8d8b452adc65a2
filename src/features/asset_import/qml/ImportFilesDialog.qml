import QtQuick
import QtQuick.Dialogs

// The chooser for files to import: answered(list of local paths), answered(undefined) when
// cancelled. Given its window, like every file dialog.
Item {
    id: root

    property list<string> extensions
    property url startFolder
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        objectName: "importFilesChooser"
        parentWindow: root.Window.window
        fileMode: FileDialog.OpenFiles
        currentFolder: root.startFolder
        nameFilters: {
            const patterns = []
            for (let i = 0; i < root.extensions.length; ++i)
                patterns.push("*." + root.extensions[i])
            return ["(" + patterns.join(" ") + ")"]
        }
        onAccepted: {
            const paths = []
            for (let i = 0; i < selectedFiles.length; ++i) {
                const url = selectedFiles[i].toString()
                paths.push(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
            }
            root.answered(paths)
        }
        onRejected: root.answered(undefined)
    }
}
