import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.Widgets
import Quonta.AssetGrid

// What an empty grid view shows for its main filter: a reassurance in the Uncategorized,
// Untagged and Trash views, the empty-folder state in a folder, "no matching assets" wherever a
// search or a filter chip left nothing, and an invitation to import everywhere else. The import button belongs to the import feature: its owner hands it in as
// `importButton` (made with the view's folder as destination); until then none shows.
Item {
    id: root

    property AppScope scope: null
    property Component importButton: null
    readonly property alias state: model

    signal importRequested(string kind, string folderId)

    implicitWidth: placeholder.implicitWidth
    implicitHeight: placeholder.implicitHeight

    GridEmptyState {
        id: model
        scope: root.scope
    }
    LucideIcon { id: glyphs; visible: false }

    readonly property var texts: Localization.current

    EmptyStatePlaceholder {
        id: placeholder
        objectName: "emptyGridPlaceholder"
        anchors.centerIn: parent
        visible: model.kind !== GridEmptyState.Folder
        iconFamily: glyphs.family
        icon: String.fromCodePoint(model.kind === GridEmptyState.Uncategorized ? 0xE559
                                   : model.kind === GridEmptyState.Untagged ? 0xE23D
                                   : model.kind === GridEmptyState.Trash ? 0xE18E
                                   : model.kind === GridEmptyState.NoResults ? 0xE4AD : 0xE247)
        title: root.texts.text(model.kind === GridEmptyState.Uncategorized ? "gridEmptyUncategorizedTitle"
                               : model.kind === GridEmptyState.Untagged ? "gridEmptyUntaggedTitle"
                               : model.kind === GridEmptyState.Trash ? "gridEmptyTrashTitle"
                               : model.kind === GridEmptyState.NoResults ? "gridEmptyNoResultsTitle" : "gridEmptyLibraryTitle")
        subtitle: root.texts.text(model.kind === GridEmptyState.Uncategorized ? "gridEmptyUncategorizedMessage"
                                  : model.kind === GridEmptyState.Untagged ? "gridEmptyUntaggedMessage"
                                  : model.kind === GridEmptyState.Trash ? "gridEmptyTrashMessage"
                                  : model.kind === GridEmptyState.NoResults ? "gridEmptyNoResultsMessage" : "gridEmptyLibraryMessage")
        showBackgroundCards: model.kind === GridEmptyState.Uncategorized || model.kind === GridEmptyState.Untagged
        showTrashIcon: model.kind === GridEmptyState.Trash
        showFloatingIcons: false
        action: model.kind === GridEmptyState.Library ? importLoader.item as Item : null
    }
    Loader {
        id: importLoader
        active: root.importButton !== null && model.kind === GridEmptyState.Library
        sourceComponent: root.importButton
    }

    FolderEmptyState {
        objectName: "folderEmptyState"
        anchors.centerIn: parent
        visible: model.kind === GridEmptyState.Folder
        folderId: model.folderId
        folderName: model.folderName
        onImportRequested: (kind, folderId) => root.importRequested(kind, folderId)
    }
}
