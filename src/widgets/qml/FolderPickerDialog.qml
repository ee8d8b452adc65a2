import QtQuick
import QtQuick.Dialogs

// The desktop folder chooser. answered(path) with a local path, answered(undefined) when
// cancelled.
Item {
    id: root

    property string title
    signal answered(var result)

    function open() { chooser.open() }

    FolderDialog {
        id: chooser
        title: root.title
        onAccepted: {
            const url = selectedFolder.toString()
            root.answered(url.startsWith("file://") ? decodeURIComponent(url.substring(7)) : url)
        }
        onRejected: root.answered(undefined)
    }
}
