import QtQuick
import Quonta.Widgets

// The chooser of the file a missing asset should point at, of any kind. answered(path) with a
// local path, answered(undefined) when cancelled.
FileChooserDialog {
    objectName: "relinkFileChooser"
    mode: FileChooserDialog.Mode.Open
}
