import QtQuick
import Quonta.Localization
import Quonta.Widgets
import Quonta.AssetGrid

// An empty folder: its name in the title and message once the folder tree knows it, and two
// buttons that import folders or files into this folder. The import itself belongs to the
// import feature: `importRequested` is its seam ("folder" or "files", with this folder's id).
Item {
    id: root

    property string folderId
    property string folderName // empty while the tree loads or when the folder is not in it

    signal importRequested(string kind, string folderId)

    readonly property var texts: Localization.current
    readonly property bool named: folderName !== ""

    implicitWidth: placeholder.implicitWidth
    implicitHeight: placeholder.implicitHeight

    LucideIcon { id: glyphs; visible: false }

    EmptyStatePlaceholder {
        id: placeholder
        objectName: "folderEmptyPlaceholder"
        anchors.centerIn: parent
        iconFamily: glyphs.family
        icon: String.fromCodePoint(0xE0D9)
        title: root.named ? root.texts.text("gridEmptyFolderNamedTitle").replace("{name}", root.folderName)
                          : root.texts.text("gridEmptyFolderTitle")
        subtitle: root.named ? root.texts.text("gridEmptyFolderNamedMessage").replace("{name}", root.folderName)
                             : root.texts.text("gridEmptyFolderMessage")
        showBackgroundCards: true
        showTrashIcon: false
        showFloatingIcons: true
        action: Row {
            objectName: "folderImportButtons"
            spacing: 16
            QuontaButton {
                objectName: "importFoldersButton"
                variant: QuontaButton.Variant.Secondary
                label: root.texts.text("gridImportFolders")
                action: () => root.importRequested("folder", root.folderId)
            }
            QuontaButton {
                objectName: "importFilesButton"
                variant: QuontaButton.Variant.Secondary
                label: root.texts.text("gridImportFiles")
                action: () => root.importRequested("files", root.folderId)
            }
        }
    }
}
