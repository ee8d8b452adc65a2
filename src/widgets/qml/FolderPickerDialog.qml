import QtQuick
import QtQuick.Dialogs

// The desktop folder chooser. answered(path) with a local path, answered(undefined) when
// cancelled. It is given its window: without one, Qt shows no dialog at all where the desktop
// has no platform dialog (then Qt Quick's own dialog is shown inside the window).
Item {
    id: root

    property string title
    property url startFolder
    signal answered(var result)

    function open() { chooser.open() }

    FolderDialog {
        id: chooser
        objectName: "folderPickerChooser"
        title: root.title
        parentWindow: root.Window.window
        currentFolder: root.startFolder
        onAccepted: {
            const url = selectedFolder.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
