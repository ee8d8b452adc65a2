import QtQuick
import Quonta.Localization
import Quonta.AssetDetails

// The title, file name, description and notes the loaded selected assets share, each with the
// button that edits it on every selected asset.
Column {
    id: section

    required property BatchPanelState batch
    readonly property var texts: Localization.current

    width: parent ? parent.width : 0
    spacing: 6

    BatchPropertyField {
        objectName: "batchPropertyTitle"
        label: section.texts.text("batchPropertyTitle")
        value: section.batch.titleValue
        multiple: section.batch.titleMultiple
        onEdit: section.batch.editText("title")
    }
    BatchPropertyField {
        objectName: "batchPropertyFilename"
        label: section.texts.text("batchPropertyFilename")
        value: section.batch.stemValue
        multiple: section.batch.stemMultiple
        actionLabel: section.texts.text("batchPropertyRename")
        actionIcon: "drive_file_rename_outline"
        onEdit: section.batch.renameSelection()
    }
    BatchPropertyField {
        objectName: "batchPropertyDescription"
        visible: section.batch.showDescription
        label: "Description"
        value: section.batch.descriptionValue
        multiple: section.batch.descriptionMultiple
        multiLine: true
        onEdit: section.batch.editText("description")
    }
    BatchPropertyField {
        objectName: "batchPropertyNotes"
        visible: section.batch.showNotes
        label: "Notes"
        value: section.batch.notesValue
        multiple: section.batch.notesMultiple
        multiLine: true
        onEdit: section.batch.editText("notes")
    }
}
