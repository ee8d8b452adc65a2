import QtQuick
import QtQuick.Dialogs

// The desktop file-open dialog for one icon file. answered(path) with a local path,
// answered(undefined) when cancelled. Given its window, like every file dialog of the kit.
Item {
    id: root

    property url startFolder
    signal answered(var result)

    function open() { chooser.open() }

    FileDialog {
        id: chooser
        objectName: "iconFileChooser"
        parentWindow: root.Window.window
        fileMode: FileDialog.OpenFile
        currentFolder: root.startFolder
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.webp *.svg *.apng)"]
        onAccepted: {
            const url = selectedFile.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
