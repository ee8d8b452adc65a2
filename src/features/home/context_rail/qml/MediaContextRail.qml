pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.ContextRail
import Quonta.AssetExplorer
import Quonta.MediaTools
import Quonta.SemanticMedia

// The left pane while an asset is open: the assets connected to it under Related (the engine's
// suggestions) and Linked (its stored links), each with a category filter; a tile opens its
// asset, a linked tile's menu shows it in or hides it from the main grid or unlinks it. While
// Linked shows, the header's link button and a secondary click on the header, on the empty
// tab or below the last section open the link menu, and a section's add button its picker. A
// failed read says so with Retry. The header widens or narrows the pane, and its mode switch
// puts the media tools of the asset in place of the tabs.
Item {
    id: rail

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    // Widens or narrows the pane (the home page's action).
    property var toggleWidth: null
    // A row under the tabs while Linked shows (the relationship views' entries); none: no row.
    property Component linkedHeader: null

    readonly property var texts: Localization.current
    readonly property bool expanded: width >= 440
    readonly property alias state: railState
    // The regions tool on this asset: its region list in place of everything else.
    readonly property bool regionsState: regionRail.railState.running
    readonly property bool contextMode: railState.railMode === 0 && !regionsState

    MediaContextRailState {
        id: railState
        scope: rail.scope
        dialogs: rail.dialogs
        assetId: rail.assetId
    }

    Item {
        id: inset
        x: 12
        // Below the window's title bar, which lies over the pane's top edge.
        y: 40 + 12
        width: rail.width - 24
        height: rail.height - y - 14

        // A secondary click anywhere on the header opens the link menu while Linked shows.
        Item {
            id: headerArea
            objectName: "contextRailHeader"
            width: inset.width
            height: explorerSlot.y + explorerSlot.height
            TapHandler {
                acceptedButtons: Qt.RightButton
                enabled: rail.contextMode && railState.tab === "linked"
                onTapped: (point) => railState.showLinkMenu(headerArea.mapToItem(null, point.position.x, point.position.y))
            }
        }

        Row {
            id: header
            width: inset.width
            height: 32
            spacing: 6
            layoutDirection: Qt.RightToLeft
            QuontaTooltip {
                objectName: "contextRailWidthButton"
                visible: rail.contextMode
                message: rail.expanded ? rail.texts.text("contextRailCollapse") : rail.texts.text("contextRailExpand")
                width: 28
                height: 28
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: widthHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.09) : "transparent"
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: rail.expanded ? "close_fullscreen" : "open_in_full"
                        size: 16
                        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.72)
                    }
                    HoverHandler { id: widthHover }
                    TapHandler {
                        onTapped: {
                            const toggle = rail.toggleWidth
                            if (toggle)
                                toggle()
                        }
                    }
                }
            }
            // Linked: the link menu, opened under the rail's top-left corner.
            QuontaTooltip {
                objectName: "contextRailLinkButton"
                visible: rail.contextMode && railState.tab === "linked"
                message: rail.texts.select("linkFlowLabel", "menu")
                width: 32
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    scale: linkHover.hovered ? 1.15 : 1
                    color: linkHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) : Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
                    Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(120) } }
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "add"
                        size: 18
                        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.8)
                    }
                    HoverHandler { id: linkHover }
                    TapHandler {
                        acceptedButtons: Qt.LeftButton
                        onTapped: railState.showLinkMenu(rail.mapToItem(null, 0, 48))
                    }
                }
            }
        }

        RegionNavigationRail {
            id: regionRail
            width: inset.width
            height: inset.height
            visible: rail.regionsState
            scope: rail.scope
            dialogs: rail.dialogs
            assetId: rail.assetId
            toolTitle: toolsRail.railState.toolTitle
        }

        MediaRailModeSelector {
            visible: !rail.regionsState
            anchors.left: header.left
            anchors.verticalCenter: header.verticalCenter
            mode: railState.railMode
            onChosen: mode => toolsRail.railState.chooseMode(railState.railMode, mode)
        }

        // Tools: the media tools of the asset in place of the tabs and their content.
        MediaToolsRail {
            id: toolsRail
            anchors.top: header.bottom
            anchors.topMargin: 14
            width: inset.width
            height: inset.height - y
            visible: railState.railMode === 1 && !rail.regionsState
            scope: rail.scope
            dialogs: rail.dialogs
            assetId: rail.assetId
            Connections {
                target: toolsRail.railState
                function onModeChosen(mode) { railState.railMode = mode }
            }
        }

        // The tabs, and the graph and explorer buttons while Linked shows.
        AssetExplorerRailHeader {
            id: tabsHeader
            visible: rail.contextMode
            anchors.top: header.bottom
            anchors.topMargin: 12
            width: inset.width
            scope: rail.scope
            dialogs: rail.dialogs
            assetId: rail.assetId
            showGraph: railState.tab === "linked"
            showExplorer: railState.tab === "linked"
            segmentBar: ContextRailSegmentBar {
                objectName: "contextRailTabs"
                selected: railState.tab
                tabs: [
                    { kind: "related", label: rail.texts.text("contextRailTabRelated"), count: 0 },
                    { kind: "linked", label: rail.texts.text("contextRailTabLinked"), count: railState.linkedCount }
                ]
                onPicked: kind => railState.selectTab(kind)
            }
        }

        // The row other relationship views give the rail, under the tabs while Linked shows.
        Loader {
            id: explorerSlot
            objectName: "contextRailLinkedHeader"
            anchors.top: tabsHeader.bottom
            // Inactive, it takes no height; active, the row's own.
            anchors.topMargin: status === Loader.Ready ? 8 : 0
            width: inset.width
            active: rail.linkedHeader !== null && railState.tab === "linked" && rail.contextMode
            sourceComponent: rail.linkedHeader
        }

        Item {
            id: body
            visible: rail.contextMode
            anchors.top: explorerSlot.bottom
            anchors.topMargin: 14
            width: inset.width
            height: inset.height - y

            readonly property bool linkedTab: railState.tab === "linked"
            readonly property bool loading: linkedTab ? railState.linkedLoading : railState.relatedLoading
            readonly property bool empty: linkedTab ? railState.linkedEmpty : railState.relatedEmpty
            readonly property string error: linkedTab ? railState.linkedError : railState.relatedError
            // A failed read with nothing else to show: the failure in the middle.
            readonly property bool failedOnly: !loading && error !== ""
                                              && (linkedTab ? railState.linkedSections.length === 0 : railState.relatedTiles.length === 0)

            QuontaBusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: body.loading
                running: visible
            }

            Column {
                objectName: "contextRailFailed"
                anchors.centerIn: parent
                width: body.width - 24
                visible: body.failedOnly
                spacing: 10
                MaterialIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "cloud_off"
                    size: 28
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.4)
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: body.error
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    font.bold: true
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.6)
                }
                QuontaButton {
                    objectName: "contextRailRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: QuontaButton.Variant.Secondary
                    label: rail.texts.text("retry")
                    action: () => railState.retry()
                }
            }

            Column {
                objectName: "contextRailEmpty"
                anchors.centerIn: parent
                width: body.width - 24
                visible: !body.loading && body.empty
                spacing: 10
                // Linked: a secondary click opens the link menu.
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    enabled: body.linkedTab
                    onTapped: (point) => railState.showLinkMenu(parent.mapToItem(null, point.position.x, point.position.y))
                }
                MaterialIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "hub"
                    size: 28
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.32)
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: body.linkedTab ? rail.texts.text("contextRailNothingYet") : rail.texts.text("contextRailNoSimilar")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    font.bold: true
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.45)
                }
            }

            Flickable {
                id: scroller
                objectName: "contextRailList"
                anchors.fill: parent
                visible: !body.loading && !body.empty && !body.failedOnly
                clip: true
                contentWidth: width
                // Always scrollable, even when short.
                contentHeight: Math.max(height + 1, content.height)
                boundsBehavior: Flickable.DragAndOvershootBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Column {
                    id: content
                    width: scroller.width

                    // A direction that could not be read, above the entries of the other.
                    Row {
                        objectName: "contextRailPartialFailure"
                        visible: body.error !== ""
                        width: content.width
                        height: visible ? Math.max(partialText.implicitHeight, partialRetry.implicitHeight) + 10 : 0
                        spacing: 8
                        Text {
                            id: partialText
                            width: content.width - partialRetry.width - 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: body.error
                            wrapMode: Text.Wrap
                            font.family: Typography.family
                            font.pixelSize: Typography.caption
                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.6)
                        }
                        QuontaButton {
                            id: partialRetry
                            anchors.verticalCenter: parent.verticalCenter
                            variant: QuontaButton.Variant.Text
                            label: rail.texts.text("retry")
                            action: () => railState.retry()
                        }
                    }

                    ContextFilterRow {
                        width: content.width
                        chips: body.linkedTab ? railState.linkedFilters : railState.relatedFilters
                        allSelected: body.linkedTab ? railState.linkedAllSelected : railState.relatedAllSelected
                        onPicked: key => railState.selectCategory(railState.tab, key)
                    }

                    // Linked: one titled section per kind of link.
                    Repeater {
                        model: body.linkedTab ? railState.linkedSections : []
                        delegate: Column {
                            id: section
                            required property var modelData
                            width: content.width
                            spacing: 6
                            Item {
                                width: section.width
                                height: 28
                                Text {
                                    objectName: "contextRailSectionTitle"
                                    width: parent.width - (addButton.visible ? addButton.width + 6 : 0)
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: section.modelData.titleMessage !== ""
                                          ? rail.texts.text(section.modelData.titleMessage)
                                          : rail.texts.select("linkFlowSection", section.modelData.preset)
                                    elide: Text.ElideRight
                                    font.family: Typography.family
                                    font.pixelSize: Typography.caption
                                    font.bold: true
                                    color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.72)
                                }
                                // A preset's or the references' section adds links of its kind.
                                QuontaTooltip {
                                    id: addButton
                                    objectName: "contextRailSectionAdd_" + section.modelData.preset
                                    visible: section.modelData.preset !== ""
                                    message: rail.texts.text("contextRailAdd")
                                    anchors.right: parent.right
                                    width: 28
                                    height: 28
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 6
                                        color: addHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.09) : "transparent"
                                        MaterialIcon {
                                            anchors.centerIn: parent
                                            name: "add"
                                            size: 16
                                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.72)
                                        }
                                        HoverHandler { id: addHover }
                                        TapHandler { onTapped: railState.addToSection(section.modelData.preset) }
                                    }
                                }
                            }
                            ContextTileLayout {
                                width: section.width
                                tiles: section.modelData.tiles
                                mode: railState.displayMode
                                railState: railState
                            }
                        }
                    }

                    // Related: the suggestions in one block.
                    ContextTileLayout {
                        id: relatedLayout
                        visible: !body.linkedTab
                        width: content.width
                        tiles: body.linkedTab ? [] : railState.relatedTiles
                        mode: railState.displayMode
                        railState: railState
                    }

                    // The rest of the height below the last section: a secondary click there
                    // opens the link menu while Linked shows.
                    Item {
                        id: rest
                        objectName: "contextRailBelowSections"
                        readonly property real above: rest.y
                        width: content.width
                        height: Math.max(40, scroller.height - above)
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            enabled: body.linkedTab
                            onTapped: (point) => railState.showLinkMenu(rest.mapToItem(null, point.position.x, point.position.y))
                        }
                    }
                }
            }
        }
    }
}
