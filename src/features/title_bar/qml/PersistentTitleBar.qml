import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.TitleBar
import Quonta.WorkspaceBars

// The window's own title bar, 40 px high over the top of the panes. In the library workspace:
// the library menu over the library panel; over the center column the navigation buttons, the
// breadcrumb, the panel toggles and the search field; at the right end import, Refresh and the
// window controls. Every place comes from PersistentTitleBarState. Any other workspace shows
// DesktopWorkspaceTitleBar for that workspace, handed `installExtension`.
//
// The file stays unbound: Qt 6.4 refuses bound components in its Loaders.
//
// Parts the window wires are slots (an empty slot leaves its place empty): the library picker,
// the navigation buttons, the import button and the detail view's media tools (an item with an
// `assetId`, given the asset a detail view shows while one is resolved).
Item {
    id: bar
    objectName: "persistentTitleBar"

    property AppScope scope: null
    property int workspace: DesktopWorkspace.Library
    property bool libraryPanelVisible: true
    property bool detailsPanelVisible: true
    // Called with no argument; without one there is no toggle for that panel.
    property var toggleLibraryPanel: null
    property var toggleDetailsPanel: null
    // What the extensions bar's "Install local extension" runs; only handed on to that bar.
    property var installExtension: null
    // The automations layout's "Scheduled activity" and "New Rule".
    property var scheduledActivity: null
    property var newRule: null
    // The panes under the bar, which the detail view's frosted strip blurs; they must not hold
    // the bar itself.
    property Item blurSource: null

    property Component libraryMenu: null
    property Component navigationButtons: null
    property Component importButton: null
    property Component mediaTools: null

    readonly property alias titleState: titleState
    readonly property var geometry: titleState.geometry
    readonly property var texts: Localization.current
    readonly property color onSurface: Theme.colorScheme.onSurface
    readonly property bool libraryWorkspace: workspace === DesktopWorkspace.Library

    height: 40

    PersistentTitleBarState {
        id: titleState
        scope: bar.scope
        windowWidth: bar.width
        toggleActions: (bar.toggleLibraryPanel ? 1 : 0) + (bar.toggleDetailsPanel ? 1 : 0)
        libraryPanelVisible: bar.libraryPanelVisible
        language: Localization.localeName
        // The picker is any item the page hands in; one with a `wantedWidth` may borrow room.
        libraryMenuWanted: libraryMenuLoader.item && libraryMenuLoader.item["wantedWidth"] !== undefined // qmllint disable type
                           ? libraryMenuLoader.item["wantedWidth"] : 0 // qmllint disable type
    }

    // Any other workspace: the automations or extensions layout of the workspace bar.
    Loader {
        anchors.fill: parent
        active: !bar.libraryWorkspace
        sourceComponent: DesktopWorkspaceTitleBar {
            objectName: "workspaceTitleBar"
            scope: bar.scope // qmllint disable unqualified
            workspace: bar.workspace // qmllint disable unqualified
            installAction: bar.installExtension // qmllint disable unqualified
            scheduleAction: bar.scheduledActivity // qmllint disable unqualified
            newRuleAction: bar.newRule // qmllint disable unqualified
        }
    }

    Item {
        id: library
        anchors.fill: parent
        visible: bar.libraryWorkspace

        // 1. The drag surface: from the library panel's edge in a detail view, else everywhere
        // no layer above takes the pointer.
        WindowDragArea {
            objectName: "titleBarDragRegion"
            x: bar.geometry.dragRegionX
            width: Math.max(0, parent.width - x)
            height: parent.height
        }

        // 2. The frosted strip over the center column in a detail view.
        TitleBarGlass {
            objectName: "titleBarDetailGlass"
            visible: bar.geometry.showsDetailGlass
            blurSource: bar.blurSource
            x: bar.geometry.contentAreaOffset
            width: bar.geometry.contentAreaWidth
            height: parent.height
        }

        // 3. The library picker at the right end of the library panel's column.
        Item {
            objectName: "titleBarLibraryMenu"
            visible: bar.geometry.showsLibraryMenu
            x: bar.geometry.libraryMenuX
            width: bar.geometry.libraryMenuWidth
            height: parent.height
            clip: true
            Loader {
                id: libraryMenuLoader
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                active: bar.libraryMenu !== null
                sourceComponent: bar.libraryMenu
            }
            // A name longer than even the widened box ends with an ellipsis inside it instead
            // of losing its first letters at the box's left edge (the picker's icon, gaps and
            // arrow take 66 px).
            Binding {
                target: libraryMenuLoader.item
                property: "maximumLabelWidth"
                value: Math.max(40, bar.geometry.libraryMenuWidth - 66)
                when: libraryMenuLoader.status === Loader.Ready
            }
        }

        // 4. Navigation, breadcrumb and panel toggles.
        Row {
            objectName: "titleBarLeftGroup"
            x: bar.geometry.leftGroupX
            anchors.verticalCenter: parent.verticalCenter
            Item {
                width: 52
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: bar.navigationButtons !== null
                    sourceComponent: bar.navigationButtons
                }
            }
            Item { width: 4; height: 1 }
            ContextBreadcrumb {
                objectName: "titleBarBreadcrumb"
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.geometry.showsBreadcrumb && text.length > 0
                text: titleState.breadcrumb
                maximumWidth: 160
            }
            Row {
                visible: bar.toggleLibraryPanel || bar.toggleDetailsPanel
                anchors.verticalCenter: parent.verticalCenter
                Item { width: 10; height: 1 }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 16
                    color: Qt.rgba(bar.onSurface.r, bar.onSurface.g, bar.onSurface.b, 0.14)
                }
                Item { width: 8; height: 1 }
                PanelToggleButton {
                    objectName: "libraryPanelToggle"
                    visible: !!bar.toggleLibraryPanel
                    leftSide: true
                    active: bar.libraryPanelVisible
                    message: titleState.panelToggleTooltip(true, bar.libraryPanelVisible)
                    action: bar.toggleLibraryPanel
                }
                PanelToggleButton {
                    objectName: "detailsPanelToggle"
                    visible: !!bar.toggleDetailsPanel
                    leftSide: false
                    active: bar.detailsPanelVisible
                    message: titleState.panelToggleTooltip(false, bar.detailsPanelVisible)
                    action: bar.toggleDetailsPanel
                }
            }
        }

        // 5. The search region; the field takes its own presses, so a drag or a double click
        // on it neither moves nor maximises the window.
        Item {
            objectName: "titleBarSearchRegion"
            x: bar.geometry.searchX
            width: Math.max(0, bar.geometry.searchWidth)
            height: parent.height
            Loader {
                anchors.centerIn: parent
                active: bar.geometry.showsSearchField
                sourceComponent: GlobalSearchBar {
                    scope: bar.scope // qmllint disable unqualified
                    offeredWidth: bar.geometry.searchWidth // qmllint disable unqualified
                }
            }
        }

        // 6. Import, Refresh and the window controls at the right end.
        Row {
            objectName: "titleBarEnd"
            anchors.right: parent.right
            height: parent.height
            Loader {
                id: mediaToolsLoader
                anchors.verticalCenter: parent.verticalCenter
                active: bar.mediaTools !== null && titleState.detailAssetId !== ""
                sourceComponent: bar.mediaTools
                onLoaded: item["assetId"] = Qt.binding(() => titleState.detailAssetId) // qmllint disable type
            }
            Item { width: mediaToolsLoader.width > 0 ? 8 : 0; height: 1 }
            Row {
                visible: bar.geometry.rightGroup === "importAndRefresh"
                anchors.verticalCenter: parent.verticalCenter
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: bar.importButton !== null
                    sourceComponent: bar.importButton
                }
                TitleBarButton {
                    objectName: "titleBarRefresh"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "refresh"
                    message: bar.texts.text("titleBarRefresh")
                    action: () => titleState.refresh()
                }
            }
            Item { width: 8; height: 1 }
            WindowControls {}
        }
    }
}
