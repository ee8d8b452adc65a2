import QtQuick
import Quonta.Widgets

// The chooser of one icon file (a picture). answered(path) with a local path,
// answered(undefined) when cancelled.
FileChooserDialog {
    objectName: "iconFileChooser"
    mode: FileChooserDialog.Mode.Open
    nameFilters: ["*.png *.jpg *.jpeg *.gif *.webp *.svg *.apng"]
}
