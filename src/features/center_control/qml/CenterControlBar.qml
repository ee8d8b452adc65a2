pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterControl
import Quonta.Settings

// The thin bar under the filter bar: how many assets the grid holds (or how many are selected)
// with their size at the left; the zoom slider, the sort button, the layouts, the 3D gallery
// and the grid settings at the right. Every control acts on the open library's center control state; while that loads
// (or failed) the defaults show. The content scrolls sideways when the bar is too narrow.
Item {
    id: bar

    property AppScope scope: null
    readonly property CenterControl control: scope ? scope.centerControl : null
    readonly property var texts: Localization.current
    readonly property real zoomLevel: control ? control.zoomLevel : 0.45
    readonly property int layoutMode: control ? control.layoutMode : LayoutMode.Masonry
    readonly property bool galleryOn: control ? control.is3dGalleryEnabled : false
    readonly property bool sortAscending: control ? control.sortAscending : false
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color accent: Theme.colorScheme.primary

    implicitHeight: 36
    implicitWidth: 16 + countLabel.implicitWidth + 16 + controls.implicitWidth + 16

    CenterControlBarState {
        id: barState
        scope: bar.scope
    }

    // A 28 px square with a 17 px icon: a layout, the 3D toggle. Highlighted ones carry a
    // primary-tinted border and icon; disabled ones are dimmed, do not grow and do nothing.
    component BarIconButton: QuontaTooltip {
        id: button
        property string icon
        property bool highlighted: false
        property bool enabledState: true
        property real iconSize: 17
        signal activated()
        preferBelow: true
        width: 28
        height: 28
        Rectangle {
            id: face
            objectName: button.objectName + "Face"
            width: 28
            height: 28
            radius: 7
            scale: button.enabledState && hover.hovered ? 1.08 : 1.0
            Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(150) } }
            color: button.highlighted ? Colors.withAlpha(bar.accent, 0.12)
                 : (button.enabledState && hover.hovered ? Colors.withAlpha(bar.ink, 0.08) : "transparent")
            border.width: button.highlighted ? 1 : 0
            border.color: Colors.withAlpha(bar.accent, 0.55)
            MaterialIcon {
                anchors.centerIn: parent
                name: button.icon
                size: button.iconSize
                color: button.highlighted ? bar.accent : bar.ink
                opacity: button.enabledState ? (button.highlighted ? 1.0 : 0.72) : 0.3
            }
            HoverHandler { id: hover; enabled: button.enabledState; cursorShape: Qt.PointingHandCursor }
            TapHandler {
                enabled: button.enabledState
                onTapped: button.activated()
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "centerControlScroller"
        anchors.fill: parent
        anchors.bottomMargin: 2
        contentWidth: Math.max(width, bar.implicitWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: interactive

        Item {
            width: scroller.contentWidth
            height: scroller.height

            Text {
                id: countLabel
                objectName: "centerControlCountLabel"
                x: 16
                height: 28
                anchors.verticalCenter: parent.verticalCenter
                verticalAlignment: Text.AlignVCenter
                text: barState.countLabel
                maximumLineCount: 1
                font.family: Typography.family
                font.pixelSize: Typography.small
                font.weight: Font.Medium
                color: Colors.withAlpha(bar.ink, 0.72)
            }

            Row {
                id: controls
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                height: 28

                GridZoomSlider {
                    objectName: "gridZoomSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    value: bar.zoomLevel
                    onZoomInteraction: active => { if (bar.scope) bar.scope.gridZoomInteraction.state = active }
                    onZoomCommitted: zoom => { if (bar.control) bar.control.setZoomLevel(zoom) }
                }
                Item { width: 14; height: 1 }

                QuontaTooltip {
                    id: sortButton
                    objectName: "sortButton"
                    message: bar.texts.text("centerSortAssets")
                    preferBelow: true
                    width: sortRow.implicitWidth + 16
                    height: 28
                    Rectangle {
                        width: sortButton.width
                        height: 28
                        radius: 7
                        color: sortHover.hovered ? Colors.withAlpha(bar.ink, 0.08) : "transparent"
                        Row {
                            id: sortRow
                            anchors.centerIn: parent
                            spacing: 5
                            MaterialIcon { name: "sort"; size: 16; color: Colors.withAlpha(bar.ink, 0.76); anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                objectName: "sortFieldLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: barState.sortFieldLabel
                                font.family: Typography.family
                                font.pixelSize: Typography.small
                                font.weight: Font.Medium
                                color: Colors.withAlpha(bar.ink, 0.85)
                            }
                            MaterialIcon {
                                objectName: "sortDirectionIcon"
                                name: bar.sortAscending ? "arrow_upward" : "arrow_downward"
                                size: 14
                                color: Colors.withAlpha(bar.ink, 0.76)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        HoverHandler { id: sortHover; cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: bar.openSortPopup() }
                    }
                }
                Item { width: 10; height: 1 }

                Row {
                    spacing: 2
                    BarIconButton {
                        objectName: "layoutMasonry"
                        icon: "dashboard"
                        message: bar.texts.text("centerLayoutMasonry")
                        highlighted: bar.layoutMode === LayoutMode.Masonry
                        onActivated: { if (bar.control) bar.control.setLayoutMode(LayoutMode.Masonry) }
                    }
                    BarIconButton {
                        objectName: "layoutGrid"
                        icon: "grid_view"
                        message: bar.texts.text("centerLayoutGrid")
                        highlighted: bar.layoutMode === LayoutMode.Grid
                        onActivated: { if (bar.control) bar.control.setLayoutMode(LayoutMode.Grid) }
                    }
                    BarIconButton {
                        objectName: "layoutJustified"
                        icon: "view_compact"
                        message: bar.texts.text("centerLayoutJustified")
                        highlighted: bar.layoutMode === LayoutMode.Justified
                        onActivated: { if (bar.control) bar.control.setLayoutMode(LayoutMode.Justified) }
                    }
                    BarIconButton {
                        objectName: "layoutList"
                        icon: "view_list"
                        message: bar.texts.text("centerLayoutList")
                        highlighted: bar.layoutMode === LayoutMode.List
                        // The 3D gallery cannot show a list.
                        enabledState: !bar.galleryOn
                        onActivated: { if (bar.control) bar.control.setLayoutMode(LayoutMode.List) }
                    }
                }
                Item { width: 7; height: 1 }
                BarIconButton {
                    objectName: "gallery3dToggle"
                    icon: "view_in_ar"
                    message: bar.texts.text("center3dGallery")
                    highlighted: bar.galleryOn
                    onActivated: { if (bar.control) bar.control.set3dGalleryEnabled(!bar.galleryOn) }
                }
                Item { width: 10; height: 1 }
                BarIconButton {
                    id: gridSettings
                    objectName: "gridSettingsButton"
                    icon: "tune"
                    iconSize: 16
                    message: bar.texts.text("gridSettingsButton")
                    onActivated: SettingsWindow.openTo(gridSettings, "Grid")
                }
            }
        }
    }

    function openSortPopup() {
        barState.prepareSortPopup()
        if (!bar.sortPopup)
            bar.sortPopup = sortPopupComponent.createObject(bar) as SortPopup
        bar.sortPopup.open()
    }

    // Made on its first opening, then kept: the first frame does not wait for it.
    property SortPopup sortPopup: null
    Component {
        id: sortPopupComponent
        SortPopup {
            objectName: "sortPopup"
            control: bar.control
            standardOptions: barState.standardSortOptions
            customOptions: barState.customSortOptions
            sortAscending: bar.sortAscending
        }
    }
}
