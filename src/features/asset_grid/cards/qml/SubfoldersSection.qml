pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// Above a folder's assets: its direct sub-folders as folder cards, under a header that counts
// them, collapses them and holds the Deep View switch (folder views then include the assets of
// every sub-folder). A folder without sub-folders, or not in the tree yet, shows nothing and
// takes no space. Card sizes follow the grid's zoom.
Column {
    id: section

    property AppScope scope: null
    property string folderId
    // Deep View, the selected folder card and opening one go through the grid's actions.
    property GridCellActions actions: null
    property bool expanded: true
    property var registry: null

    // The folder menu comes with the menus: this is its seam.
    signal folderMenuRequested(string folderId, real globalX, real globalY, bool hasSubfolders, bool isPinned)

    readonly property real zoom: scope && scope.centerControl ? scope.centerControl.zoomLevel : 0.45
    readonly property real maxCardWidth: zoom * zoom * 360 + 140
    readonly property real cardHeight: zoom * zoom * 300 + 150
    readonly property real gap: zoom * 8 + 8
    readonly property var scheme: Theme.colorScheme

    visible: section.folders.folderCount > 0
    height: visible ? implicitHeight : 0

    readonly property SubfolderCardsModel folders: SubfolderCardsModel {
        scope: section.scope
        folderId: section.folderId
    }

    Item {
        objectName: "subfoldersHeader"
        width: section.width
        height: headerRow.height + 24

        Row {
            id: headerRow
            x: 16
            y: 16
            spacing: 4
            Rectangle {
                objectName: "subfoldersToggle"
                width: toggleRow.width + 8
                height: toggleRow.height + 4
                radius: 4
                color: toggleHover.hovered ? Colors.withAlpha(section.scheme.onSurface, 0.06) : "transparent"
                Row {
                    id: toggleRow
                    x: 4
                    y: 2
                    spacing: 4
                    Text {
                        objectName: "subfoldersCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Localization.current.plural("subfoldersHeading", section.folders.folderCount)
                        color: section.scheme.onSurface
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: section.expanded ? "keyboard_arrow_up" : "keyboard_arrow_down"
                        size: 18
                        color: section.scheme.onSurfaceVariant
                    }
                }
                HoverHandler {
                    id: toggleHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler { onTapped: section.expanded = !section.expanded }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: headerRow.verticalCenter
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Localization.current.text("gridDeepView")
                color: section.scheme.onSurfaceVariant
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            Switch {
                id: deepView
                objectName: "deepViewSwitch"
                anchors.verticalCenter: parent.verticalCenter
                height: 24
                checked: section.actions !== null && section.actions.includeSubfolders
                onToggled: if (section.actions) section.actions.includeSubfolders = checked
                indicator: Rectangle {
                    implicitWidth: 40
                    implicitHeight: 24
                    radius: 12
                    color: deepView.checked ? Colors.withAlpha(section.scheme.primary, 0.5)
                                            : Colors.withAlpha(section.scheme.onSurface, 0.12)
                    Rectangle {
                        x: deepView.checked ? parent.width - width - 3 : 3
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        radius: 9
                        color: deepView.checked ? section.scheme.primary : section.scheme.onSurfaceVariant
                    }
                }
            }
        }
    }

    Grid {
        id: grid
        objectName: "subfoldersGrid"
        visible: section.expanded
        x: 16
        width: section.width - 32
        readonly property int cols: Math.max(1, Math.ceil(width / (section.maxCardWidth + section.gap)))
        readonly property real cardWidth: (width - (cols - 1) * section.gap) / cols
        columns: cols
        rowSpacing: section.gap
        columnSpacing: section.gap

        Repeater {
            model: section.folders
            Item {
                id: slot
                required property string folderId
                required property string name
                required property color folderColor
                required property string iconId
                required property string customIconPath
                required property bool isPinned
                required property bool hasSubfolders
                required property string countsText
                required property string picture
                width: grid.cardWidth
                height: section.cardHeight
                FolderCard {
                    anchors.fill: parent
                    folderId: slot.folderId
                    name: slot.name
                    folderColor: slot.folderColor
                    iconId: slot.iconId
                    customIconPath: slot.customIconPath
                    isPinned: slot.isPinned
                    hasSubfolders: slot.hasSubfolders
                    countsText: slot.countsText
                    picture: slot.picture
                    isSelected: section.actions !== null && section.actions.selectedFolderId === slot.folderId
                    registry: section.registry
                    onSelectRequested: (id) => { if (section.actions) section.actions.selectFolder(id) }
                    onOpenRequested: (id) => { if (section.actions) section.actions.openFolder(id, true) }
                    onMenuRequested: (id, x, y, subfolders, pinned) => section.folderMenuRequested(id, x, y, subfolders, pinned)
                }
            }
        }
    }
}
