import QtQuick
import Quonta.Widgets

// The folder chooser: the window's own chooser, so it looks like the rest of the program on
// every desktop, and an empty folder can be chosen. answered(path) with a local path,
// answered(undefined) when cancelled; started in `startFolder`, titled `title`.
FileChooserDialog {
    objectName: "folderPickerChooser"
    mode: FileChooserDialog.Mode.Folder
}
