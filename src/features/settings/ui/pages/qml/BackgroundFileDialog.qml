import QtQuick
import Quonta.Widgets

// The chooser of one 3D background file, filtered by the extensions of its type (`nameFilters`).
// answered(path) with a local path, answered(undefined) when cancelled.
FileChooserDialog {
    objectName: "backgroundFileChooser"
    mode: FileChooserDialog.Mode.Open
}
