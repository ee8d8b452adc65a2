import QtQuick
import Quonta.Widgets

// The save dialog: the window's own chooser, started in `startFolder` with `fileName` proposed;
// a file already there is replaced only once the user says so. answered(path) with a local
// path, answered(undefined) when cancelled.
FileChooserDialog {
    objectName: "saveFileChooser"
    mode: FileChooserDialog.Mode.Save
}
