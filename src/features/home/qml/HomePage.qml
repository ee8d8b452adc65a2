pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Home
import Quonta.Theme
import Quonta.Widgets

// The working surface of a library window: a row of resizable panes (the library panel or the
// media context rail, the center panel or the Tags page, the details panel) under the window's
// title bar, with the veil of a library switch over everything. In the automations workspace
// the automation view covers the page instead. Below 600 by 300 the page shows no panes.
//
// What other features build is a slot here (a Component; an empty slot leaves its pane empty).
// The center panel's own slots are reached through `centerPanel`.
Item {
    id: page

    property int workspace: DesktopWorkspace.Library

    property Component titleBar: null        // across the top, over every pane, given `homeState`
    property Component libraryTitleBar: null // the left pane's 40 px band
    property Component libraryPanel: null
    property Component contextRail: null     // the media context rail, given `assetId` and `toggleWidth`
    property Component detailsPanel: null
    property Component detailsTitleBar: null
    property Component tagsView: null        // the Tags page, given `stackItem` to measure against
    property Component automationView: null
    // Across the bottom, under the panes, while an asset is open: given `assetId` (the detail
    // view's) and `availableHeight` (the page's); its height is what the panes give up.
    property Component workbench: null

    readonly property alias homeState: pageState
    readonly property alias centerPanel: center
    readonly property bool showsPanes: width >= 600 && height >= 300

    HomePageState {
        id: pageState
        workspace: page.workspace
        windowWidth: page.Window.width
        row: paneRow
    }

    // Bottom layer: the panes, or the automation view.
    Item {
        id: stack
        anchors.fill: parent
        visible: page.showsPanes

        QuontaGlassContainer {
            anchors.fill: parent
            visible: page.workspace === DesktopWorkspace.Automations
            surface: QuontaGlassContainer.Canvas
            onWidthChanged: if (visible) pageState.publishWholePage(width)
            onVisibleChanged: if (visible) pageState.publishWholePage(width)
            Loader {
                anchors.fill: parent
                active: parent.visible && page.automationView !== null
                sourceComponent: page.automationView
            }
        }

        HomePaneRow {
            id: paneRow
            objectName: "homePaneRow"
            anchors.fill: parent
            anchors.bottomMargin: (workbenchSlot.item as Item)?.height ?? 0
            visible: page.workspace !== DesktopWorkspace.Automations
            primarySidebarPane: leftPane
            centerPane: centerPane
            detailsPane: detailsPane

            PrimarySidebarShell {
                id: leftPane
                objectName: "primarySidebarPane"
                detailAssetId: pageState.railMode ? pageState.detailAssetId : ""
                toggleContextRailWidth: () => pageState.toggleContextRailWidth()
                libraryTitleBar: page.libraryTitleBar
                libraryPanel: page.libraryPanel
                contextRail: page.contextRail
            }

            QuontaGlassContainer {
                id: centerPane
                objectName: "centerPane"
                surface: QuontaGlassContainer.Canvas
                showDepthOverlay: true

                // Kept while panes come and go, so the grid keeps its state.
                CenterPanel {
                    id: center
                    anchors.fill: parent
                    topInset: 40
                    visible: !pageState.tagsView
                }
                Loader {
                    id: tags
                    anchors.fill: parent
                    active: pageState.tagsView && page.tagsView !== null
                    sourceComponent: page.tagsView
                    onLoaded: {
                        if ("stackItem" in item)
                            item["stackItem"] = stack
                    }
                }
            }

            QuontaGlassContainer {
                id: detailsPane
                objectName: "detailsPane"
                surface: QuontaGlassContainer.Details
                showDepthOverlay: true
                Loader {
                    id: detailsContent
                    anchors.fill: parent
                    active: page.detailsPanel !== null
                    sourceComponent: page.detailsPanel
                }
                // The strip blurs the details content scrolling under it.
                Loader {
                    width: parent.width
                    active: page.detailsTitleBar !== null
                    sourceComponent: page.detailsTitleBar
                    onLoaded: {
                        if ("blurSource" in item)
                            item["blurSource"] = Qt.binding(() => detailsContent.item)
                    }
                }
            }

            // The dividers: a 1 px line in the primary colour while hovered or dragged, grabbed
            // 2 px on either side.
            Repeater {
                model: paneRow.dividers
                delegate: MouseArea {
                    id: divider
                    required property int index
                    required property real modelData
                    property real pressX: 0
                    x: modelData - 2
                    z: 1
                    width: 5
                    height: paneRow.height
                    hoverEnabled: true
                    preventStealing: true
                    cursorShape: Qt.SplitHCursor
                    onPressed: mouse => {
                        pressX = mapToItem(paneRow, mouse.x, 0).x
                        paneRow.beginDividerDrag(index)
                    }
                    onPositionChanged: mouse => {
                        if (pressed)
                            paneRow.dragDivider(index, mapToItem(paneRow, mouse.x, 0).x - pressX)
                    }
                    Rectangle {
                        x: 2
                        width: 1
                        height: parent.height
                        color: divider.containsMouse || divider.pressed ? Theme.colorScheme.primary : "transparent"
                    }
                }
            }
        }
    }

    Loader {
        id: workbenchSlot
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: page.showsPanes
        active: page.workbench !== null && page.workspace !== DesktopWorkspace.Automations && pageState.detailAssetId !== ""
        sourceComponent: page.workbench
        onLoaded: {
            item["assetId"] = Qt.binding(() => pageState.detailAssetId)
            item["availableHeight"] = Qt.binding(() => page.height)
        }
    }

    // Middle layer: the title bar over the top edge of every pane. It is given the page's state
    // (the panes shown, their toggles, the workspace) as `homeState`, and the panes to blur
    // behind its glass as `blurSource`, when it declares them.
    Loader {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        active: page.titleBar !== null
        sourceComponent: page.titleBar
        onLoaded: {
            if ("homeState" in item)
                item["homeState"] = pageState
            if ("blurSource" in item)
                item["blurSource"] = stack
        }
    }

    // Top layer: the veil of a library switch.
    LibrarySwitchOverlay {
        objectName: "librarySwitchOverlay"
        anchors.fill: parent
        visible: pageState.switchingLibrary
        libraryName: pageState.switchingLibraryName
    }
}
