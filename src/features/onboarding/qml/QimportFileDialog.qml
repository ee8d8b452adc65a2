import QtQuick
import Quonta.Widgets

// The chooser for one qimport manifest (`nameFilters`: "Name (globs)" entries or bare globs).
// answered(path) with a local path, answered(undefined) when cancelled. The file itself is not
// read here.
FileChooserDialog {
    objectName: "qimportChooser"
    mode: FileChooserDialog.Mode.Open
}
