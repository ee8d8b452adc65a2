pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core as Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGridLayout
import Quonta.AssetPicker

// The picker's grid: the header, the library's assets in the grid view's layouts and cards
// (only the cells on screen exist), and in multi-select the selection bar with Clear and
// Select. Ctrl or Meta with the wheel resizes the tiles and the content stays; the wheel alone
// scrolls.
FocusScope {
    id: grid

    property AssetPickerController controller: null
    // Pixels one wheel notch scrolls.
    property real wheelStep: 120

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property int body: controller !== null ? controller.body : AssetPickerController.Loading
    readonly property int layoutMode: controller !== null ? controller.layoutMode : Core.LayoutMode.Grid
    readonly property bool isList: layoutMode === Core.LayoutMode.List
    readonly property color dividerColor: Colors.withAlpha(scheme.outlineVariant, 0.5)

    AssetPickerHeader {
        id: header
        objectName: "assetPickerHeader"
        width: grid.width
        height: implicitHeight
        layoutMode: grid.layoutMode
        size: grid.controller !== null ? grid.controller.size : 0.3
        searchAsYouType: grid.controller !== null && grid.controller.searchAsYouType
        onLayoutPicked: (mode) => { if (grid.controller) grid.controller.layoutMode = mode }
        onSizePicked: (value) => { if (grid.controller) grid.controller.size = value }
        onSearched: (query) => { if (grid.controller) grid.controller.search(query) }
    }
    Rectangle {
        id: topDivider
        anchors.top: header.bottom
        width: grid.width
        height: 1
        color: grid.dividerColor
    }

    Item {
        id: bodyArea
        objectName: "assetPickerBody"
        anchors.top: topDivider.bottom
        anchors.bottom: bar.visible ? bottomDivider.top : grid.bottom
        width: grid.width
        clip: true

        QuontaBusyIndicator {
            objectName: "assetPickerProgress"
            anchors.centerIn: parent
            running: visible
            visible: grid.body === AssetPickerController.Loading
        }
        Text {
            objectName: "assetPickerError"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            visible: grid.body === AssetPickerController.Error
            text: grid.controller !== null ? grid.texts.text("assetPickerError").replace("{error}", grid.controller.errorText) : ""
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Typography.family
            font.pixelSize: 14
            color: grid.scheme.error
        }
        Text {
            objectName: "assetPickerEmpty"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            visible: grid.body === AssetPickerController.Empty
            text: grid.controller !== null && grid.controller.emptyMessage !== "" ? grid.controller.emptyMessage
                                                                                : grid.texts.text("assetPickerNoAssets")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Typography.family
            font.pixelSize: 14
            color: grid.scheme.onSurfaceVariant
        }

        Item {
            anchors.fill: parent
            visible: grid.body === AssetPickerController.Content

            WheelHandler {
                objectName: "assetPickerWheel"
                target: null
                onWheel: (event) => {
                    if (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)) {
                        if (grid.controller)
                            grid.controller.zoomByWheel(event.angleDelta.y)
                        return
                    }
                    const dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * grid.wheelStep
                    if (dy === 0)
                        return
                    flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY - dy))
                }
            }

            Flickable {
                id: flick
                objectName: "assetPickerFlickable"
                anchors.fill: parent
                clip: true
                interactive: false
                contentWidth: width
                contentHeight: layout.height + 2 * layout.y
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                AssetGridLayout {
                    id: layout
                    objectName: "assetPickerLayout"
                    x: 16
                    y: grid.isList ? 0 : 16
                    width: flick.width - 2 * x
                    mode: grid.isList ? AssetGridLayout.List
                          : grid.layoutMode === Core.LayoutMode.Grid ? AssetGridLayout.Grid
                          : grid.layoutMode === Core.LayoutMode.Justified ? AssetGridLayout.Justified
                          : AssetGridLayout.Masonry
                    tileExtent: grid.controller === null ? 0 : grid.isList ? grid.controller.rowHeight : grid.controller.tileExtent
                    model: grid.controller
                    viewportY: flick.contentY - y
                    viewportHeight: flick.height
                    cacheExtent: 200

                    delegate: AssetPickerItem {
                        id: cell
                        property int index: -1
                        property real tileWidth: 0
                        property real tileHeight: 0
                        scope: grid.controller.scope
                        asset: {
                            grid.controller.revision // new rows: read the asset again
                            return grid.controller.assetAt(cell.index)
                        }
                        isSelected: grid.controller !== null && grid.controller.selectionRevision >= 0 && grid.controller.isSelected(cell.asset.id)
                        multiSelect: grid.controller !== null && grid.controller.multiSelect
                        layoutMode: grid.layoutMode
                        tileExtent: grid.isList ? -1 : cell.tileWidth
                        rowHeight: grid.isList ? cell.tileHeight : -1
                        inView: cell.y + cell.height > layout.viewportY && cell.y < layout.viewportY + layout.viewportHeight
                        onTapped: if (grid.controller) grid.controller.tap(cell.index)
                    }
                }
            }
        }
    }

    Rectangle {
        id: bottomDivider
        visible: bar.visible
        anchors.bottom: bar.top
        width: grid.width
        height: 1
        color: grid.dividerColor
    }

    // The selection bar: the count, Clear and Select; below 600 px the count takes its own line.
    Item {
        id: bar
        objectName: "assetPickerSelectionBar"
        visible: grid.controller !== null && grid.controller.multiSelect
        readonly property bool wide: width >= 600
        readonly property bool enabledActions: grid.controller !== null && grid.controller.canConfirm
        anchors.bottom: grid.bottom
        width: grid.width
        height: visible ? (wide ? buttons.height : countText.height + 8 + buttons.height) + 32 : 0

        Text {
            id: countText
            objectName: "assetPickerSelectionCount"
            x: bar.wide ? buttons.x - 8 - width : 16
            y: bar.wide ? 16 + (buttons.height - height) / 2 : 16
            width: bar.wide ? 200 : bar.width - 32
            text: grid.controller === null || grid.controller.selectionCount === 0 ? grid.texts.text("assetPickerNoneSelected")
                  : grid.texts.text("assetPickerSelectedCount").replace("{count}", grid.controller.selectionCount)
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: 13
            color: grid.scheme.onSurfaceVariant
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: bar.wide ? 16 : countText.y + countText.height + 8
            spacing: 8
            QuontaButton {
                objectName: "assetPickerClear"
                variant: QuontaButton.Variant.Text
                label: grid.texts.text("assetPickerClear")
                enabled: bar.enabledActions
                opacity: enabled ? 1 : 0.4
                action: bar.enabledActions ? () => grid.controller.clearSelection() : null
            }
            QuontaButton {
                id: selectButton
                objectName: "assetPickerSelect"
                variant: QuontaButton.Variant.Primary
                label: grid.controller !== null && grid.controller.confirmLabel !== "" ? grid.controller.confirmLabel
                                                                                       : grid.texts.text("assetPickerSelect")
                enabled: bar.enabledActions
                opacity: enabled ? 1 : 0.4
                action: bar.enabledActions ? () => grid.controller.confirmSelection() : null
                child: grid.controller !== null && grid.controller.busy ? spinner : null
            }
        }
        QuontaBusyIndicator {
            id: spinner
            objectName: "assetPickerSelectSpinner"
            visible: grid.controller !== null && grid.controller.busy
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        }
    }
}
