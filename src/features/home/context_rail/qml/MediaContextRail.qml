pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.ContextRail
import Quonta.AssetExplorer

// The left pane while an asset is open: the assets connected to it under Related (the engine's
// suggestions) and Linked (its stored links), each with a category filter; a tile opens its
// asset, a linked tile's menu shows it in or hides it from the main grid or unlinks it. The
// header widens or narrows the pane.
Item {
    id: rail

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    // Widens or narrows the pane (the home page's action).
    property var toggleWidth: null

    readonly property var texts: Localization.current
    readonly property bool expanded: width >= 440
    readonly property alias state: railState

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

        Row {
            id: header
            width: inset.width
            height: 32
            layoutDirection: Qt.RightToLeft
            QuontaTooltip {
                objectName: "contextRailWidthButton"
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
        }

        // The tabs, and the graph and explorer buttons while Linked shows.
        AssetExplorerRailHeader {
            id: tabsHeader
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

        Item {
            id: body
            anchors.top: tabsHeader.bottom
            anchors.topMargin: 14
            width: inset.width
            height: inset.height - y

            readonly property bool linkedTab: railState.tab === "linked"
            readonly property bool loading: linkedTab ? railState.linkedLoading : railState.relatedLoading
            readonly property bool empty: linkedTab ? railState.linkedEmpty : railState.relatedEmpty

            QuontaBusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: body.loading
                running: visible
            }

            Column {
                objectName: "contextRailEmpty"
                anchors.centerIn: parent
                width: body.width - 24
                visible: !body.loading && body.empty
                spacing: 10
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
                visible: !body.loading && !body.empty
                clip: true
                contentWidth: width
                // Always scrollable, even when short.
                contentHeight: Math.max(height + 1, content.height)
                boundsBehavior: Flickable.DragAndOvershootBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Column {
                    id: content
                    width: scroller.width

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
                            Text {
                                objectName: "contextRailSectionTitle"
                                width: section.width
                                text: section.modelData.titleMessage !== ""
                                      ? rail.texts.text(section.modelData.titleMessage)
                                      : rail.texts.select("linkFlowSection", section.modelData.preset)
                                elide: Text.ElideRight
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                font.bold: true
                                color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.72)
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
                        visible: !body.linkedTab
                        width: content.width
                        tiles: body.linkedTab ? [] : railState.relatedTiles
                        mode: railState.displayMode
                        railState: railState
                    }
                }
            }
        }
    }
}
