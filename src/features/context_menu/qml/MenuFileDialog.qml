import QtQuick
import Quonta.Widgets

// The chooser of one file for a menu action (a thumbnail picture, a pack, a manifest, a file to
// relink), filtered by `nameFilters` ("Name (globs)" entries or bare globs; none: every file).
// answered(path) with a local path, answered(undefined) when cancelled.
FileChooserDialog {
    objectName: "menuFileChooser"
    mode: FileChooserDialog.Mode.Open
}
