import QtQuick
import Quonta.Localization
import Quonta.Widgets

// The chooser for files to import: the window's file chooser offering the files Quonta can
// import (`extensions`), several at once. answered(list of paths), answered(undefined) when
// dismissed.
FileChooserDialog {
    mode: FileChooserDialog.Mode.OpenMany
    title: Localization.current.text("importFilesTitle")
    acceptText: Localization.current.plural("importFilesAccept", chooser.selectedCount)
    emptyText: Localization.current.text("importFilesEmpty")
}
