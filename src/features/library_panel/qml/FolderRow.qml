pragma ComponentBehavior: Bound
import QtQuick
import Quonta.DragDrop
import Quonta.Icons
import Quonta.LibraryPanel
import Quonta.Theme
import Quonta.Widgets

// One row of the folder tree: guide lines to its ancestors, the chevron, the folder icon, the
// lock mark, the name (or its rename field), the review dot and the count. Delete and F2 act on
// it while it has the focus; every action goes back to the panel's state.
FocusScope {
    id: row
    property var panel: null // LibraryPanelState
    property string folderId
    property string name
    // While searching, the name's pieces and which of them match (drawn highlighted).
    property var nameRuns: []
    property var nameRunMatched: []
    property int depth: 0
    property bool hasChildren: false
    property bool expanded: false
    property bool isLast: false
    property var ancestorLines: []
    property var ancestorColors: []
    property string folderIcon
    property string folderColor
    property string status
    property bool locked: false
    property bool unlocked: false
    property string securityLevel
    property int count: -1
    property bool selected: false
    property bool editing: false
    property real iconSize: 16
    // Dragged assets dropped on the row: (folderId, ids, sourceFolderId); files and web items
    // from other applications: (folderId, drop). Without them the row takes no drops.
    property var assetsDropAction: null
    property var externalDropAction: null

    // A secondary click: the folder's menu at `position` (window coordinates).
    signal menuRequested(point position)

    readonly property color accent: Theme.current.accentColor
    readonly property real rowHeight: 28
    readonly property bool archived: status === "archived"
    readonly property bool searching: nameRuns.length > 0
    readonly property color highlightColor: "#2196F3"
    readonly property color highlightTint: "#4D2196F3"

    // A guide line without a coloured ancestor; a coloured one comes already toned from the state.
    readonly property color plainLine: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.15)
    function lockColor() {
        if (securityLevel === "fast_header")
            return Colors.amber
        if (securityLevel === "full_encryption")
            return Colors.redAccent
        return Theme.colorScheme.primary
    }
    function submit() {
        const field = fieldLoader.item as FolderRenameField
        if (row.editing && row.panel && field)
            row.panel.submitRename(row.folderId, field.text)
    }

    height: rowHeight
    activeFocusOnTab: true

    // The name's pieces are made once and only ever added, like the guide columns.
    property int runSlots: 0
    onNameRunsChanged: runSlots = Math.max(runSlots, nameRuns.length)
    Component.onCompleted: runSlots = Math.max(runSlots, nameRuns.length)

    Keys.onPressed: event => {
        if (row.editing || !row.panel)
            return
        if (event.key === Qt.Key_Delete) {
            row.panel.deleteFolder(row.folderId)
            event.accepted = true
        } else if (event.key === Qt.Key_F2) {
            row.panel.startRename(row.folderId)
            event.accepted = true
        }
    }

    // After this frame the field takes the focus with its whole text selected.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: {
            const field = fieldLoader.item as FolderRenameField
            if (row.editing && field) {
                field.forceActiveFocus()
                field.selectAll()
            }
        }
    }

    QuontaHoverable {
        id: surface
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        borderRadius: 6
        isSelected: row.selected
        tapAction: () => {
            if (row.editing || !row.panel)
                return
            row.forceActiveFocus()
            row.panel.openFolder(row.folderId)
        }
        secondaryTapAction: point => {
            if (row.editing)
                return
            row.forceActiveFocus()
            row.menuRequested(surface.mapToItem(null, point.localX, point.localY))
        }

        Row {
            id: content
            width: row.width - 8
            height: row.rowHeight
            spacing: 0
            Item { width: 4; height: 1 }
            // Guide lines: one column per ancestor.
            FolderGuideLines {
                width: row.depth * 16
                height: row.rowHeight
                depth: row.depth
                isLast: row.isLast
                ancestorLines: row.ancestorLines
                ancestorColors: row.ancestorColors
                plainColor: row.plainLine
            }
            // The chevron.
            Item {
                width: 16
                height: row.rowHeight
                QuontaHoverable {
                    objectName: "folderChevron"
                    visible: row.hasChildren
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    borderRadius: 4
                    hoverScale: 1.15
                    tapAction: () => { if (row.panel) row.panel.toggleFolder(row.folderId) }
                    Item {
                        width: 16
                        height: 16
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: row.expanded ? "expand_more" : "chevron_right"
                            size: 16
                            color: Theme.colorScheme.onSurfaceVariant
                        }
                    }
                }
            }
            Item { width: 4; height: 1 }
            QuontaIcon {
                anchors.verticalCenter: parent.verticalCenter
                opacity: row.archived ? 0.6 : 1
                size: row.iconSize
                iconId: row.folderIcon !== "" ? row.folderIcon : "material:folder_open"
                color: row.folderColor !== "" ? row.folderColor
                                              : (row.selected ? row.accent : Theme.colorScheme.onSurfaceVariant)
            }
            Item { width: row.locked ? 4 : 0; height: 1 }
            MaterialIcon {
                objectName: "folderLock"
                visible: row.locked
                anchors.verticalCenter: parent.verticalCenter
                name: row.unlocked ? "lock_open" : "lock"
                size: row.iconSize - 1
                color: Colors.withAlpha(row.lockColor(), 0.8)
            }
            Item { width: 8; height: 1 }
            Item {
                id: nameSlot
                width: Math.max(0, row.width - 8 - content.x - x - countText.width - 16)
                height: row.rowHeight
                opacity: row.archived ? 0.6 : 1
                // The name as plain text, so a name is never read as markup and a keystroke
                // lays out no rich text; while searching, its pieces side by side with each
                // match bold in the highlight's colours on its tint.
                Text {
                    id: nameText
                    objectName: "folderName"
                    visible: !row.editing && !row.searching
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (row.status === "review" ? 12 : 0))
                    text: row.searching ? "" : row.name
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: row.selected ? row.accent : Theme.current.primaryTextColor
                }
                Row {
                    id: runs
                    objectName: "folderNameRuns"
                    visible: !row.editing && row.searching
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (row.status === "review" ? 12 : 0))
                    clip: true
                    Repeater {
                        model: row.runSlots
                        Text {
                            id: piece
                            required property int index
                            readonly property bool matched: row.nameRunMatched[index] === true
                            visible: index < row.nameRuns.length
                            text: row.nameRuns[index] ?? ""
                            font.family: Typography.family
                            font.pixelSize: 12
                            font.weight: matched ? Font.Bold : Font.Normal
                            color: matched ? row.highlightColor : (row.selected ? row.accent : Theme.current.primaryTextColor)
                            Rectangle {
                                z: -1
                                anchors.fill: parent
                                visible: piece.matched
                                color: row.highlightTint
                            }
                        }
                    }
                }
                Rectangle {
                    visible: !row.editing && row.status === "review"
                    x: (row.searching ? runs.width : nameText.width) + 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: Colors.amber
                }
                // Made only while renaming: a row reused on every keystroke carries no field.
                Loader {
                    id: fieldLoader
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    active: row.editing
                    // From its own file: Qt 6.4 refuses a component of this file inside a
                    // list's delegate.
                    source: "FolderRenameField.qml"
                    onLoaded: {
                        const field = fieldLoader.item as FolderRenameField
                        field.submitted.connect(row.submit)
                        field.cancelled.connect(() => { if (row.panel) row.panel.cancelRename() })
                        field.editing = Qt.binding(() => row.editing)
                        field.text = row.name
                        field.selectAll()
                        focusLater.restart()
                    }
                }
            }
            Text {
                id: countText
                objectName: "folderCount"
                visible: row.count > 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.count > 0 ? String(row.count) : ""
                font.family: Typography.family
                font.pixelSize: 10
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
    }

    // Dragged assets land in this folder; files from outside are imported into it.
    DroppableFolderWrapper {
        id: dropTarget
        objectName: "folderDropTarget"
        anchors.fill: parent
        enabled: row.assetsDropAction !== null
        onAssetsDropped: (ids, sourceFolderId) => row.assetsDropAction(row.folderId, ids, sourceFolderId)
        onExternalDropped: drop => {
            if (row.externalDropAction)
                row.externalDropAction(row.folderId, drop)
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 6
        color: dropTarget.dragOver ? Colors.withAlpha(Theme.colorScheme.primary, 0.12) : "transparent"
        border.width: dropTarget.dragOver ? 2 : 0
        border.color: Theme.colorScheme.primary
        Behavior on color { ColorAnimation { duration: 200 } }
    }
}
