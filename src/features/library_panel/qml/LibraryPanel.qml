import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.LibraryPanel
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The library sidebar: the main filters, then the folders section with its tree. One list over
// the state's rows, so only the rows in view exist; the scroll position and the section's open
// flag survive every rebuild. Every kind but the folder row is a component handed to a Loader
// (a reused delegate carries only the folder row's items and the few of its own kind), which
// Qt 6.4 refuses to instantiate when bound to this file's scope, so the delegate reads the panel's
// ids through the context on purpose: each line that does says "qmllint disable unqualified".
Item {
    id: panel
    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property alias state: panelState
    // Drops on folder rows: dragged assets (folderId, ids, sourceFolderId) and outside items
    // (folderId, drop); unset, the rows take none.
    property var assetsDroppedOnFolder: null
    property var externalDroppedOnFolder: null
    readonly property var texts: Localization.current
    readonly property string localeName: Localization.localeName
    onLocaleNameChanged: panelState.refresh()

    // A secondary click on a folder's row (window coordinates); `expanded`: the row is open and
    // has children to close.
    signal folderMenuRequested(string folderId, point position, bool expanded)
    // A secondary click on a smart folder's row (window coordinates); `pinned` its pin state.
    signal smartFolderMenuRequested(string smartFolderId, point position, bool pinned)
    // The Super Tags section: a group row's secondary click (window coordinates) and the
    // header's add button.
    signal tagGroupMenuRequested(string groupId, point position)
    // A secondary click on the Trash or Recently viewed entry ("trash", "recent").
    signal entryMenuRequested(string entry, point position)
    signal createTagGroupRequested()

    // The rows' delegates reach this through the context (their own `panel` is the state).
    function requestFolderMenu(folderId, position, expanded) {
        panel.folderMenuRequested(folderId, position, expanded)
    }

    // The folder menu's rows the tree carries out itself.
    function requestTagGroupMenu(groupId, position) {
        panel.tagGroupMenuRequested(groupId, position)
    }

    function folderMenuAction(action, folderId) {
        panelState.folderMenuAction(action, folderId)
    }

    // A folder made elsewhere (Ctrl+N) opens its ancestors, comes into view and is shown.
    function revealFolder(folderId) {
        panelState.revealFolder(folderId)
    }

    LibraryPanelState {
        id: panelState
        scope: panel.scope
        dialogs: panel.dialogs
        toasts: QuontaSnackBar
        onCreateTagGroupRequested: panel.createTagGroupRequested()
        // A lock drops the folder rows until the tree is read again: the list would settle on
        // its short content meanwhile, so it goes back to the row that stood at its top (the same
        // folder when it is still shown) and as far into it, within the new content.
        onFolderRowsDropping: {
            const index = list.indexAt(0, list.contentY + 1)
            const item = list.itemAtIndex(index)
            list.heldRow = index
            list.heldFolder = item && item.isFolder ? item.folderId : ""
            list.heldOffset = item ? list.contentY - item.y : 0
        }
        onFolderRowsRestored: {
            if (list.heldRow < 0 || list.count === 0)
                return
            const folderRow = list.heldFolder !== "" ? panelState.rowOfFolder(list.heldFolder) : -1
            const index = folderRow >= 0 ? folderRow : Math.min(list.heldRow, list.count - 1)
            list.positionViewAtIndex(index, ListView.Beginning)
            // The rows made around it may move it while they are laid out: until it stays put.
            for (let pass = 0; pass < 3; ++pass) {
                list.forceLayout()
                const item = list.itemAtIndex(index)
                if (!item || list.contentY === item.y + list.heldOffset)
                    break
                list.contentY = item.y + list.heldOffset
            }
            // The content's height is an estimate until its last row is made: that row's own
            // bottom is the end the list may not pass.
            const last = list.itemAtIndex(list.count - 1)
            if (last && last.y + last.height < list.contentY + list.height)
                list.contentY = Math.max(list.originY, last.y + last.height - list.height)
        }
        onFolderRevealRequested: folderId => {
            const index = panelState.rowOfFolder(folderId)
            if (index >= 0)
                list.positionViewAtIndex(index, ListView.Contain)
        }
    }

    QuontaBusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: panelState.settingsStatus === "loading"
    }
    Text {
        anchors.centerIn: parent
        width: parent.width - 24
        visible: panelState.settingsStatus === "error"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: panel.texts.text("libraryPanelError").replace("{error}", panelState.settingsError)
        font.family: Typography.family
        font.pixelSize: 12
        color: Theme.colorScheme.error
    }

    ListView {
        id: list
        objectName: "libraryPanelList"
        // Where the list stood before a lock dropped the folder rows: the row at its top (and its
        // folder), and how far into it.
        property int heldRow: -1
        property string heldFolder
        property real heldOffset: 0
        anchors.fill: parent
        anchors.topMargin: 8
        visible: panelState.settingsStatus === "data"
        model: panelState.rows
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A search keystroke or a reload swaps the rows in view for others: their delegates are
        // taken again from the pool with the new rows' values instead of being made anew.
        reuseItems: true
        // Only the rows in view are made and bound: rows kept ready beyond the edges were most
        // of what a search keystroke rebound, and pooled delegates already make scrolling cheap.
        cacheBuffer: 0
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: slot
            required property int index
            required property string kind
            required property string label
            required property string icon
            required property int count
            required property bool selected
            required property bool trash
            required property int filterIndex
            required property string folderId
            required property int depth
            required property bool hasChildren
            required property bool expanded
            required property bool isLast
            required property var ancestorLines
            required property var ancestorColors
            required property string folderIcon
            required property string folderColor
            required property string status
            required property bool locked
            required property bool unlocked
            required property string securityLevel
            required property bool editing
            required property var nameRuns
            required property var nameRunMatched
            required property string section
            required property string smartFolderId
            required property bool pinned
            required property string tagGroupId

            // A pooled delegate waits off screen with the inputs of the row it last showed: what
            // moves in it stops until it is reused, or a section's spinner turned there unseen and
            // kept the window drawing.
            property bool pooled: false
            ListView.onReused: pooled = false

            // What each kind's item shows; the items of the other kinds keep empty inputs, so a
            // reused delegate lays out only the texts of its own kind.
            readonly property bool isFilter: kind === "filter"
            readonly property bool isHeader: kind === "header"
            readonly property bool isSmartRow: kind === "smartFolder" || kind === "pinnedFolder"
            readonly property bool isSuperTag: kind === "superTag"
            readonly property bool isFolder: kind === "folder"

            // Moved out of the list's clipped area while pooled, so no click, hover or drop
            // reaches a delegate whose row is no longer shown; hiding it instead would walk its
            // whole tree twice for every row a search keystroke swaps. The view places it again
            // when it is reused.
            ListView.onPooled: {
                slot.y = -100000
                slot.pooled = true
            }


            width: ListView.view ? ListView.view.width : 0
            height: kind === "gap" ? 16 : kind === "header" ? 32 : kind === "search" ? 48 : kind === "chips" ? 46
                  : kind === "progress" ? 2 : kind === "treeEmpty" ? 130 : kind === "treeError" ? 90
                  : kind === "treeLoading" ? 2 : kind === "caption" ? 24 : kind === "sectionLoading" ? 32
                  : kind === "sectionEmpty" ? emptyText.implicitHeight + 16 : kind === "sectionError" ? errorText.implicitHeight + 32 : 28

            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                active: slot.isFilter
                visible: active
                sourceComponent: SidebarRow {
                    objectName: "filterRow"
                    visible: slot.kind === "filter" // qmllint disable unqualified
                    width: parent.width
                    iconName: slot.isFilter ? slot.icon : "" // qmllint disable unqualified
                    label: slot.isFilter ? slot.label : "" // qmllint disable unqualified
                    count: slot.isFilter ? slot.count : -1 // qmllint disable unqualified
                    selected: slot.isFilter && slot.selected // qmllint disable unqualified
                    iconSize: panelState.iconSize // qmllint disable unqualified
                    acceptsAssetDrops: slot.trash // qmllint disable unqualified
                    tapAction: () => panelState.activateFilter(slot.filterIndex) // qmllint disable unqualified
                    dropAction: text => panelState.dropOnTrash(text) // qmllint disable unqualified
                    readonly property string menuEntry: slot.isFilter ? panelState.filterMenuEntry(slot.filterIndex) : "" // qmllint disable unqualified
                    menuAction: menuEntry !== "" ? (position => panel.entryMenuRequested(menuEntry, position)) : null // qmllint disable unqualified
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                active: slot.isHeader
                visible: active
                sourceComponent: LibrarySectionHeader {
                    objectName: slot.section + "Header" // qmllint disable unqualified
                    visible: slot.kind === "header" // qmllint disable unqualified
                    width: parent.width
                    title: slot.isHeader ? slot.label : "" // qmllint disable unqualified
                    count: slot.isHeader ? slot.count : -1 // qmllint disable unqualified
                    expanded: slot.isHeader && slot.expanded // qmllint disable unqualified
                    canAdd: true
                    addTooltip: slot.section === "folders" ? panel.texts.text("libraryPanelCreateFolder") // qmllint disable unqualified
                              : slot.section === "superTags" ? panel.texts.text("tagsPageCreateSuperTag") // qmllint disable unqualified
                                                           : panel.texts.text("libraryPanelCreateSmartFolder") // qmllint disable unqualified
                    onToggled: panelState.toggleSection(slot.section) // qmllint disable unqualified
                    onAddRequested: panelState.addInSection(slot.section) // qmllint disable unqualified
                }
            }
            Text {
                visible: slot.kind === "caption"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: slot.kind === "caption" ? slot.label : ""
                font.family: Typography.family
                font.pixelSize: 10
                font.weight: 600
                color: Colors.withAlpha(Theme.current.secondaryTextColor, 0.8)
            }
            Loader {
                anchors.centerIn: parent
                width: 20
                height: 20
                active: slot.kind === "sectionLoading" && !slot.pooled
                sourceComponent: QuontaBusyIndicator { running: true }
            }
            Text {
                id: emptyText
                objectName: "sectionEmpty"
                visible: slot.kind === "sectionEmpty"
                x: 16
                y: 8
                width: parent.width - 32
                wrapMode: Text.Wrap
                text: slot.kind === "sectionEmpty" ? slot.label : ""
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.current.secondaryTextColor
            }
            Text {
                id: errorText
                visible: slot.kind === "sectionError"
                x: 16
                y: 16
                width: parent.width - 32
                wrapMode: Text.Wrap
                text: slot.kind === "sectionError" ? slot.label : ""
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.colorScheme.error
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                active: slot.isSmartRow
                visible: active
                sourceComponent: SmartFolderRow {
                    objectName: slot.kind === "smartFolder" ? "smartFolderRow" : "pinnedFolderRow" // qmllint disable unqualified
                    visible: slot.kind === "smartFolder" || slot.kind === "pinnedFolder" // qmllint disable unqualified
                    enabled: visible
                    width: parent.width
                    depth: slot.kind === "smartFolder" ? slot.depth : 0 // qmllint disable unqualified
                    iconId: slot.isSmartRow ? slot.folderIcon : "" // qmllint disable unqualified
                    fallbackIcon: slot.kind === "smartFolder" ? "material:folder_special" : "material:folder_open" // qmllint disable unqualified
                    iconColor: slot.isSmartRow ? slot.folderColor : "" // qmllint disable unqualified
                    label: slot.isSmartRow ? slot.label : "" // qmllint disable unqualified
                    count: slot.isSmartRow ? slot.count : -1 // qmllint disable unqualified
                    selected: slot.isSmartRow && slot.selected // qmllint disable unqualified
                    pinned: slot.kind === "pinnedFolder" || slot.pinned // qmllint disable unqualified
                    iconSize: panelState.iconSize // qmllint disable unqualified
                    tapAction: () => slot.kind === "smartFolder" ? panelState.openSmartFolder(slot.smartFolderId) // qmllint disable unqualified
                                                                 : panelState.openFolder(slot.folderId) // qmllint disable unqualified
                    menuAction: slot.kind === "smartFolder" // qmllint disable unqualified
                                ? (position => panel.smartFolderMenuRequested(slot.smartFolderId, position, slot.pinned || slot.section === "pinned")) // qmllint disable unqualified
                                : null
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                active: slot.isSuperTag
                visible: active
                sourceComponent: SmartFolderRow {
                    objectName: "superTagRow"
                    visible: slot.kind === "superTag" // qmllint disable unqualified
                    enabled: visible
                    width: parent.width
                    iconId: slot.isSuperTag ? slot.folderIcon : "" // qmllint disable unqualified
                    fallbackIcon: "material:folder_open"
                    iconColor: slot.isSuperTag ? slot.folderColor : "" // qmllint disable unqualified
                    label: slot.isSuperTag ? slot.label : "" // qmllint disable unqualified
                    count: slot.isSuperTag ? slot.count : -1 // qmllint disable unqualified
                    selected: slot.isSuperTag && slot.selected // qmllint disable unqualified
                    iconSize: panelState.iconSize // qmllint disable unqualified
                    tapAction: () => panelState.openTagGroup(slot.tagGroupId) // qmllint disable unqualified
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: point => requestTagGroupMenu(slot.tagGroupId, point.scenePosition) // qmllint disable unqualified
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: slot.kind === "search"
                sourceComponent: FolderSearchBar { panel: panelState } // qmllint disable unqualified
            }
            Loader {
                anchors.fill: parent
                active: slot.kind === "chips"
                sourceComponent: FolderStatusFilters { panel: panelState } // qmllint disable unqualified
            }
            Loader {
                width: parent.width
                height: 2
                active: slot.kind === "progress" || slot.kind === "treeLoading"
                sourceComponent: ProgressBar { indeterminate: true }
            }
            FolderRow {
                objectName: "folderRow"
                visible: slot.kind === "folder"
                enabled: slot.isFolder
                anchors.fill: parent
                panel: panelState // qmllint disable unqualified
                folderId: slot.folderId
                name: slot.isFolder ? slot.label : ""
                nameRuns: slot.isFolder ? slot.nameRuns : []
                nameRunMatched: slot.isFolder ? slot.nameRunMatched : []
                depth: slot.depth
                hasChildren: slot.hasChildren
                expanded: slot.expanded
                isLast: slot.isLast
                ancestorLines: slot.ancestorLines
                ancestorColors: slot.ancestorColors
                folderIcon: slot.folderIcon
                folderColor: slot.folderColor
                status: slot.status
                locked: slot.locked
                unlocked: slot.unlocked
                securityLevel: slot.securityLevel
                count: slot.isFolder ? slot.count : -1
                selected: slot.isFolder && slot.selected
                editing: slot.editing && slot.isFolder
                iconSize: panelState.iconSize // qmllint disable unqualified
                onMenuRequested: position => requestFolderMenu(slot.folderId, position, slot.expanded && slot.hasChildren) // qmllint disable unqualified
                assetsDropAction: panel.assetsDroppedOnFolder // qmllint disable unqualified
                externalDropAction: panel.externalDroppedOnFolder // qmllint disable unqualified
            }
            Loader {
                anchors.fill: parent
                active: slot.kind === "treeEmpty"
                sourceComponent: Item {
                Column {
                anchors.centerIn: parent
                spacing: 16
                Text {
                    objectName: "folderTreeEmpty"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: slot.width - 24 // qmllint disable unqualified
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: panel.texts.text("folderTreeEmpty") // qmllint disable unqualified
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.current.secondaryTextColor
                }
                QuontaButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: "add"
                    label: panel.texts.text("folderTreeCreateFolder") // qmllint disable unqualified
                    action: () => panelState.createRootFolder()
                }
                }
                }
            }
            Loader {
                anchors.fill: parent
                active: slot.kind === "treeError"
                sourceComponent: Item {
                Column {
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: slot.width - 24 // qmllint disable unqualified
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: slot.label // qmllint disable unqualified
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.colorScheme.error
                }
                QuontaButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: panel.texts.text("folderTreeRetry") // qmllint disable unqualified
                    action: () => panelState.retryFolders()
                }
                }
                }
            }
        }
    }
}
