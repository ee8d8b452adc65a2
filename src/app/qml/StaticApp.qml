// The components below are handed to Loaders, which Qt 6.4 refuses to instantiate when they are
// bound to this file's scope, so they read the outer ids through the context on purpose: each
// line that does says "qmllint disable unqualified", and nothing else in the file is excused.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Quonta.AssetDisplay
import Quonta.AssetGraph
import Quonta.AssetDetails
import Quonta.AssetGrid as Cards
import Quonta.AssetGridView
import Quonta.AssetHover
import Quonta.AssetImport
import Quonta.AutomationEditor
import Quonta.AutomationWorkspace
import Quonta.CommandPalette
import Quonta.ContextMenu
import Quonta.CenterControl
import Quonta.CenterFilter
import Quonta.ContextRail
import Quonta.Core
import Quonta.DragDrop
import Quonta.Home
import Quonta.LibraryPanel
import Quonta.MediaTools
import Quonta.MediaWorkbench
import Quonta.Localization
import Quonta.Routing
import Quonta.SemanticMedia
import Quonta.Settings
import Quonta.Shell
import Quonta.Shortcuts
import Quonta.SmartFolders
import Quonta.TagsPage
import Quonta.Theme
import Quonta.TitleBar
import Quonta.Widgets
import Quonta.WorkspaceBars

// The frame of the routed application. The first frame of a process starts the library; until
// it has, a loading page, and after a failure that is not a missing library, an error page
// with Retry. Then the activity bar column beside the page of the current route, under the
// global shortcut map.
Item {
    id: frame

    readonly property var start: Shell.libraryStart
    // Ctrl+N's action lives in the working frame and the sidebar in a component of its own, so
    // the folder it made reaches the sidebar through the frame.
    signal folderCreatedByShortcut(string folderId)

    Component.onCompleted: start.frameCreated(frame)

    // The window's imports: drops on the center panel, the empty grid's buttons and the strip.
    WindowImports {
        id: imports
        scope: Shell.scope
        dialogs: Shell.dialogs
        readonly property string localeName: Localization.localeName
        onLocaleNameChanged: refreshTexts()
        // The import menu's conversion of another application's library.
        onImportFromAppRequested: (appId) => Shell.libraryActions.requestImportFromApp(imports, appId)
    }

    // Dragged assets dropped on a folder row: moved or added, with Undo.
    DragDropNotifier {
        id: dragDrop
        scope: Shell.scope
    }

    // The automations title bar's "Scheduled activity".
    AutomationScheduleOpener {
        id: scheduleOpener
        scope: Shell.scope
        dialogs: Shell.dialogs
    }
    // The rule editor, for a new rule (the automations title bar) or a stored one (a card).
    RuleEditorOpener {
        id: ruleEditorOpener
        scope: Shell.scope
        dialogs: Shell.dialogs
    }

    // The window's object menus: a card's, a selection's and the grid's own.
    AssetMenus {
        id: menus
        scope: Shell.scope
        dialogs: Shell.dialogs
        onImportRequested: (kind, folderId) => imports.importFrom(kind, folderId)
        onPasteRequested: imports.paste()
    }

    // The folder menus of the sidebar's tree and the grid's folder cards, and a tag's menu.
    FolderMenus {
        id: folderMenus
        scope: Shell.scope
        dialogs: Shell.dialogs
    }
    TagMenus {
        id: tagMenus
        scope: Shell.scope
        dialogs: Shell.dialogs
    }
    // A smart folder's menu in the sidebar.
    SmartFolderMenus {
        id: smartFolderMenus
        scope: Shell.scope
        dialogs: Shell.dialogs
    }

    // Every page lies on the theme's background gradient. The working frame's backdrop paints
    // the same gradient over the whole window, so this one is not drawn under it every frame.
    GradientFill {
        anchors.fill: parent
        visible: frame.start.hasError || !frame.start.startCompleted
        gradient: LinearGradient {
            x1: 0; y1: 0; x2: frame.width; y2: frame.height
            GradientStop { position: 0; color: Theme.tokens.backgroundGradient.start }
            GradientStop { position: 1; color: Theme.tokens.backgroundGradient.end }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: frame.start.hasError ? errorPage : (frame.start.startCompleted ? workingFrame : loadingPage)
    }

    Component {
        id: loadingPage
        Item {
            Column {
                anchors.centerIn: parent
                spacing: 24
                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: Theme.current.accentColor
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Localization.current.text("appStartLoading")
                    color: Theme.current.primaryTextColor
                    font.family: Typography.family
                    font.pixelSize: Typography.title
                    font.letterSpacing: 1.2
                }
            }
        }
    }

    Component {
        id: errorPage
        Flickable {
            contentWidth: width
            contentHeight: Math.max(height, errorColumn.implicitHeight + 32)
            clip: true
            Column {
                id: errorColumn
                width: Math.min(parent.width - 32, 640)
                anchors.centerIn: parent
                spacing: 0
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    Shape {
                        anchors.fill: parent
                        ShapePath {
                            fillColor: Colors.danger
                            strokeWidth: -1
                            PathAngleArc { centerX: 32; centerY: 32; radiusX: 27; radiusY: 27; startAngle: 0; sweepAngle: 360 }
                        }
                    }
                    Rectangle { x: 29; y: 15; width: 6; height: 22; radius: 3; color: Colors.white }
                    Rectangle { x: 29; y: 42; width: 6; height: 6; radius: 3; color: Colors.white }
                }
                Item { width: 1; height: 16 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Localization.current.text("appStartErrorTitle")
                    color: Theme.current.primaryTextColor
                    font.family: Typography.family
                    font.pixelSize: Typography.headlineSmall
                    font.bold: true
                }
                Item { width: 1; height: 8 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: frame.start.startError // qmllint disable unqualified
                    color: Theme.current.secondaryTextColor
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                }
                Item { width: 1; height: 24 }
                Button {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Localization.current.text("appStartRetry")
                    font.family: Typography.family
                    onClicked: frame.start.retry(frame) // qmllint disable unqualified
                }
            }
        }
    }

    Component {
        id: workingFrame
        FocusScope {
            id: working
            // Takes the focus at once, so the shortcuts work before the first click.
            focus: true
            Component.onCompleted: forceActiveFocus()
            // A closing popup hands the focus to the window's root item, above this branch and
            // its shortcut map: the keys would reach nothing until a click. The focus comes back
            // here; one in a dialog or popup (beside this branch, never above it) stays where it is.
            Connections {
                target: working.Window.window
                function onActiveFocusItemChanged() {
                    const focused = working.Window.activeFocusItem
                    for (let above = working.parent; focused && above; above = above.parent) {
                        if (above === focused) {
                            working.forceActiveFocus()
                            return
                        }
                    }
                }
            }

            // The global shortcut map. Dialogs open in the root overlay, outside this branch, so
            // while one has the focus these keys do not reach it. Ctrl+Comma opens the settings
            // window on its General page.
            KeyLayer.shortcuts: AppShortcuts.globalDefaults
            GoBackAction {
                history: Shell.scope ? Shell.scope.filterHistory : null
            }
            // Ctrl+F: the library search field on screen, when there is one.
            GlobalSearchAction {
                target: searchFocus.field
            }
            SearchFocusTarget {
                id: searchFocus
                scope: Shell.scope
            }
            OpenSettingsAction {
                onCommandPaletteRequested: palette.show()
                onSettingsRequested: SettingsWindow.openTo(working, "General")
            }
            // Ctrl+N: a folder inside the one the grid shows, else at the top.
            NewItemAction {
                scope: Shell.scope
                onFolderCreated: folderId => frame.folderCreatedByShortcut(folderId)
            }
            // Imports that meet a duplicate wait for this host's question while the frame is shown.
            DuplicateQuestionHost {
                scope: Shell.scope
                dialogs: Shell.dialogs
            }
            // Made on its first opening, then kept: the first frame does not wait for it.
            Loader {
                id: palette
                active: false
                function show() {
                    active = true
                    const made = item as CommandPalette
                    made.show()
                }
                sourceComponent: CommandPalette {
                    scope: Shell.scope
                    router: AppRouter
                    hostWindow: working.Window.window as Window // qmllint disable unqualified
                }
            }

            QuontaAppBackdrop {
                anchors.fill: parent

                Row {
                    anchors.fill: parent

                    QuontaGlassContainer {
                        width: 48
                        height: parent.height
                        surface: QuontaGlassContainer.Sidebar
                        showDepthOverlay: true
                        ActivityBar {
                            anchors.fill: parent
                            scope: Shell.scope
                        }
                    }
                    Loader {
                        width: parent.width - 48
                        height: parent.height
                        sourceComponent: {
                            switch (AppRouter.page) {
                            case "CreatePage":
                                return createPage // qmllint disable unqualified
                            case "ExtensionsWorkspace":
                                return extensionsPage
                            default:
                                return AppRouter.location === "/automatons" ? automationsPage : homePage
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: homePage
        DesktopWorkspaceRoute {
            workspace: DesktopWorkspace.Library
            notifier: Shell.scope ? Shell.scope.desktopWorkspace : null
            HomePage {
                anchors.fill: parent
                workspace: DesktopWorkspace.Library
                titleBar: windowTitleBar // qmllint disable unqualified
                detailsTitleBar: detailsStrip // qmllint disable unqualified
                detailsPanel: assetDetails // qmllint disable unqualified
                libraryPanel: librarySidebar // qmllint disable unqualified
                contextRail: mediaContextRail // qmllint disable unqualified
                tagsView: tagsPage // qmllint disable unqualified
                centerPanel.assetGrid: assetGrid // qmllint disable unqualified
                centerPanel.filterBar: filterBar // qmllint disable unqualified
                centerPanel.controlBar: controlBar // qmllint disable unqualified
                centerPanel.tagGroupHeader: tagGroupHeader // qmllint disable unqualified
                centerPanel.tagGroupTags: tagGroupTags // qmllint disable unqualified
                centerPanel.importProgressBar: importStrip // qmllint disable unqualified
                centerPanel.smartFolderHud: smartFolderHud // qmllint disable unqualified
                centerPanel.assetDisplay: assetDisplay // qmllint disable unqualified
                workbench: homeWorkbench // qmllint disable unqualified
                centerPanel.assetGraph: assetGraph // qmllint disable unqualified
                centerPanel.dropHandler: drop => imports.handleDrop(drop)
            }
        }
    }
    Component {
        id: automationsPage
        DesktopWorkspaceRoute {
            workspace: DesktopWorkspace.Automations
            notifier: Shell.scope ? Shell.scope.desktopWorkspace : null
            HomePage {
                anchors.fill: parent
                workspace: DesktopWorkspace.Automations
                titleBar: automationsTitleBar // qmllint disable unqualified
                automationView: automationCards // qmllint disable unqualified
            }
        }
    }
    // The center panel's parts that are built: the asset grid, the control bar and a tag
    // group's page.
    Component {
        id: assetGrid
        AssetGrid {
            id: gridView
            scope: Shell.scope
            dialogs: Shell.dialogs
            Connections {
                target: menus // qmllint disable unqualified
                function onLinkChoiceEnded() { gridView.linkingAssetId = "" }
            }
            importButton: importButtonComponent // qmllint disable unqualified
            hoverLayer: cardHoverLayer // qmllint disable unqualified
            onImportRequested: (kind, folderId) => imports.importFrom(kind, folderId)
            onAssetOpenRequested: assetId => {
                if (Shell.scope) // qmllint disable unqualified
                    AssetDisplayActions.open(Shell.scope, assetId) // qmllint disable unqualified
            }
            onAssetMenuRequested: (assetId, position) => menus.showAssetMenu(assetId, position) // qmllint disable unqualified
            onAssetsDroppedOnAsset: (assetId, ids, position) => menus.linkDroppedAssets(assetId, ids, position) // qmllint disable unqualified
            onBackgroundMenuRequested: (position) => menus.showBackgroundMenu(position) // qmllint disable unqualified
            onTagMenuRequested: (tagId, position) => tagMenus.showTagMenu(tagId, position) // qmllint disable unqualified
            onFolderMenuRequested: (folderId, position, hasSubfolders) => folderMenus.showFolderMenu( // qmllint disable unqualified
                folderId, position, hasSubfolders, null)
            pastes: true
            onPasteRequested: imports.paste() // qmllint disable unqualified
        }
    }
    // The detail view over the grid, given the current detail entry's `assetId`.
    Component {
        id: assetDisplay
        AssetDisplayView {
            scope: Shell.scope
            dialogs: Shell.dialogs
            onMenuRequested: (assetId, position) => menus.showAssetMenu(assetId, position) // qmllint disable unqualified
        }
    }
    // The media workbench across the home page, while its panel is docked full width.
    Component {
        id: homeWorkbench
        MediaWorkbench {
            scope: Shell.scope
            dialogs: Shell.dialogs
            host: MediaWorkbenchViewState.FullWidth
        }
    }
    // The relationship graph over the grid, given the current graph entry's `assetId`.
    Component {
        id: assetGraph
        AssetGraphView {
            scope: Shell.scope
            dialogs: Shell.dialogs
        }
    }
    Component {
        id: importStrip
        ImportProgressBar {
            strip: imports.strip // qmllint disable unqualified
        }
    }
    // A grid card's hover previews; the asset picker's cards take the same.
    Component {
        id: cardHoverLayer
        AssetCardHoverOverlay {}
    }
    Cards.CardHoverLayerSource {
        scope: Shell.scope
        layer: cardHoverLayer
    }
    Component {
        id: importButtonComponent
        ImportButton {
            onMenuRequested: (position, folderId) => imports.openImportMenu(position, folderId)
        }
    }
    Component {
        id: filterBar
        CenterFilterBar {
            scope: Shell.scope
            onNewSmartFolderRequested: filterBarEditor.hud.openNewFromFilters()
            SmartFolderEditor {
                id: filterBarEditor
                scope: Shell.scope
            }
        }
    }
    // The smart folder editor over the grid.
    Component {
        id: smartFolderHud
        SmartFolderFloatingHud {
            scope: Shell.scope
        }
    }
    Component {
        id: controlBar
        CenterControlBar {
            scope: Shell.scope
        }
    }
    Component {
        id: tagGroupHeader
        SuperTagGroupHeader {
            scope: Shell.scope
            canEdit: true
            onEditRequested: groupId => headerEditor.open(groupId)
            TagGroupEditorLauncher {
                id: headerEditor
                scope: Shell.scope
                dialogs: Shell.dialogs
            }
        }
    }
    // The library sidebar; a folder made with Ctrl+N is revealed and shown in it.
    Component {
        id: librarySidebar
        LibraryPanel {
            id: sidebar
            scope: Shell.scope
            dialogs: Shell.dialogs
            assetsDroppedOnFolder: (folderId, ids, sourceFolderId) => dragDrop.dropAssetsOnFolder(folderId, ids, sourceFolderId) // qmllint disable unqualified
            externalDroppedOnFolder: (folderId, drop) => imports.handleDropInto(drop, folderId) // qmllint disable unqualified
            Connections {
                target: frame // qmllint disable unqualified
                function onFolderCreatedByShortcut(folderId) { sidebar.revealFolder(folderId) }
            }
            onFolderMenuRequested: (folderId, position, expanded) => folderMenus.showFolderMenu( // qmllint disable unqualified
                folderId, position, expanded, (action, id) => sidebar.folderMenuAction(action, id))
            onSmartFolderMenuRequested: (smartFolderId, position, pinned) => smartFolderMenus.showSmartFolderMenu( // qmllint disable unqualified
                smartFolderId, position, pinned)
            // The Super Tags section
            onTagGroupMenuRequested: (groupId, position) => tagMenus.showTagGroupMenu(groupId, position) // qmllint disable unqualified
            // The Trash and Recently viewed entries' menus
            onEntryMenuRequested: (entry, position) => menus.showSidebarEntryMenu(entry, position) // qmllint disable unqualified
            onCreateTagGroupRequested: sidebarGroupEditor.open("")
            TagGroupEditorLauncher {
                id: sidebarGroupEditor
                scope: Shell.scope
                dialogs: Shell.dialogs
            }
        }
    }
    // The left pane while an asset is open: its linked and related assets.
    Component {
        id: mediaContextRail
        MediaContextRail {
            scope: Shell.scope
            dialogs: Shell.dialogs
        }
    }
    // The Tags page, shown while the main filter is All Tags.
    Component {
        id: tagsPage
        TagsView {
            scope: Shell.scope
            dialogs: Shell.dialogs
            onTagMenuRequested: (tagId, position) => tagMenus.showTagMenu(tagId, position) // qmllint disable unqualified
            onGroupMenuRequested: (groupId, position) => tagMenus.showTagGroupMenu(groupId, position) // qmllint disable unqualified
            onPageMenuRequested: position => tagMenus.showTagPageMenu(position) // qmllint disable unqualified
        }
    }
    Component {
        id: tagGroupTags
        SuperTagGroupTagsList {
            scope: Shell.scope
            onTagMenuRequested: (tagId, position) => tagMenus.showTagMenu(tagId, position) // qmllint disable unqualified
        }
    }
    // The window's title bar over the home page, given the page's state as `homeState` (its id
    // differs from HomePage's own slot names, which a lookup in HomePage would find first): the
    // library picker, the panel toggles while the page lets them act, search, Refresh and the
    // window controls.
    Component {
        id: windowTitleBar
        PersistentTitleBar {
            property HomePageState homeState: null
            scope: Shell.scope
            workspace: DesktopWorkspace.Library
            libraryPanelVisible: homeState ? homeState.leftPanelVisible : true
            detailsPanelVisible: homeState ? homeState.rightPanelVisible : true
            toggleLibraryPanel: homeState && homeState.canToggleLeftPanel ? () => homeState.toggleLeftPanel() : null
            toggleDetailsPanel: homeState && homeState.canToggleRightPanel ? () => homeState.toggleRightPanel() : null
            libraryMenu: libraryPicker // qmllint disable unqualified
            navigationButtons: navigation // qmllint disable unqualified
            importButton: titleImportButton // qmllint disable unqualified
            mediaTools: pinnedMediaTools // qmllint disable unqualified
        }
    }
    // The detail view's pinned media tools, in the title bar's right group.
    Component {
        id: pinnedMediaTools
        PinnedMediaToolsBar {
            scope: Shell.scope
            dialogs: Shell.dialogs
        }
    }
    // The title bar's "+" imports into no folder.
    Component {
        id: titleImportButton
        TitleBarImportMenuButton {
            onMenuRequested: (position) => imports.openImportMenu(position, "") // qmllint disable unqualified
        }
    }
    Component {
        id: navigation
        NavigationButtons {
            scope: Shell.scope
        }
    }
    // The window's title bar over the automations view: its automations layout.
    Component {
        id: automationsTitleBar
        PersistentTitleBar {
            scope: Shell.scope
            workspace: DesktopWorkspace.Automations
            scheduledActivity: () => scheduleOpener.open() // qmllint disable unqualified
            newRule: () => ruleEditorOpener.open("") // qmllint disable unqualified
        }
    }
    // The automations workspace's centre: the library's rules as cards.
    Component {
        id: automationCards
        AutomationView {
            scope: Shell.scope
            dialogs: Shell.dialogs
            editRule: ruleId => ruleEditorOpener.open(ruleId) // qmllint disable unqualified
        }
    }
    // The right pane: the selected asset's details, or the inspector of the time line's event,
    // landmark or clip.
    Component {
        id: assetDetails
        Item {
            AssetDetailsPanel {
                anchors.fill: parent
                visible: !eventInspector.shown && !landmarkInspector.shown && !clipInspector.shown
                scope: Shell.scope
                dialogs: Shell.dialogs
            }
            EventInspectorPanel {
                id: eventInspector
                anchors.fill: parent
                scope: Shell.scope
                dialogs: Shell.dialogs
            }
            LandmarkInspectorPanel {
                id: landmarkInspector
                anchors.fill: parent
                scope: Shell.scope
                dialogs: Shell.dialogs
            }
            TemporalSelectionInspectorPanel {
                id: clipInspector
                anchors.fill: parent
                scope: Shell.scope
                dialogs: Shell.dialogs
            }
        }
    }
    // Over the details panel's top; it lets every click through to the panel.
    Component {
        id: detailsStrip
        DetailsTitleBar {
            scope: Shell.scope
        }
    }
    Component {
        id: libraryPicker
        LibraryDropdownMenu {}
    }
    Component { id: createPage; CreatePage {} }
    Component { id: extensionsPage; ExtensionsWorkspace {} }
}
