pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Boards

// The editor of one board: the header (back, title, item count), the reload banner after a
// failed save, and the canvas that pans and zooms with its cards and tool bar. Every change is
// the model's; this file draws it and hands it the pointer and the keys.
FocusScope {
    id: root

    required property BoardWorkspaceModel model
    // "Back to Create" on the create page, "Back" in the detail view.
    property string backLabel: Localization.current.text("boardBackToCreate")

    readonly property var texts: Localization.current

    objectName: "boardWorkspace"
    focus: true
    Accessible.name: texts.text("boardWorkspaceLabel")
    Keys.onPressed: (event) => { event.accepted = root.model.handleKey(event.key) }

    function pickAssets() { root.model.addAssets() }

    Rectangle {
        id: header
        objectName: "boardHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 58
        color: Theme.colorScheme.surfaceContainerHigh
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.colorScheme.outlineVariant
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            BoardIconButton {
                objectName: "boardBack"
                anchors.verticalCenter: parent.verticalCenter
                icon: "arrow_back"
                message: root.backLabel
                preferBelow: true
                onActivated: root.model.close(titleField.text)
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "dashboard_customize"
                size: 22
                color: Theme.colorScheme.primary
            }
            TextField {
                id: titleField
                objectName: "boardTitleField"
                anchors.verticalCenter: parent.verticalCenter
                width: 320
                text: root.model.title
                placeholderText: root.texts.text("boardUntitled")
                placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.4)
                color: Theme.colorScheme.onSurface
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 600
                background: null
                selectByMouse: true
                onEditingFinished: root.model.rename(text)
            }
        }
        Text {
            objectName: "boardItemCount"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.texts.text("boardItemCount").replace("{count}", root.model.itemCount)
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
    }

    Rectangle {
        id: banner
        objectName: "boardReloadBanner"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: root.model.saveFailed
        height: visible ? 48 : 0
        color: Colors.withAlpha(Theme.colorScheme.error, 0.14)
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: reloadButton.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.texts.text("boardSaveFailed")
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.colorScheme.onSurface
        }
        QuontaButton {
            id: reloadButton
            objectName: "boardReload"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            variant: QuontaButton.Variant.Text
            label: root.texts.text("boardReload")
            action: () => root.model.reload()
        }
    }

    Item {
        id: area
        objectName: "boardCanvasArea"
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        onWidthChanged: root.model.setViewportSize(width, height)
        onHeightChanged: root.model.setViewportSize(width, height)

        BoardCanvasView {
            id: viewer
            objectName: "boardCanvasView"
            anchors.fill: parent
            Component.onCompleted: setView(root.model.viewX, root.model.viewY, root.model.viewScale)
            onViewMoved: (x, y, scale) => root.model.followViewer(x, y, scale)
            onGestureEnded: root.model.persistViewport()

            Connections {
                target: root.model
                function onViewReplaced() { viewer.setView(root.model.viewX, root.model.viewY, root.model.viewScale) }
            }

            Item {
                id: content
                objectName: "boardCanvas"
                width: viewer.canvasWidth
                height: viewer.canvasHeight
                transform: Matrix4x4 { matrix: viewer.matrix }

                BoardDotGrid {
                    anchors.fill: parent
                    color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.28)
                }
                BoardEmptyState {
                    objectName: "boardEmptyState"
                    x: 120
                    y: 120
                    visible: root.model.itemCount === 0
                    onAddAssets: root.pickAssets()
                }
                Repeater {
                    model: root.model.items
                    delegate: BoardAssetCardView {
                        required property string itemId
                        required assetId
                        required property real itemX
                        required property real itemY
                        required property real itemWidth
                        required property real itemHeight
                        objectName: "boardCard"
                        scope: root.model.scope
                        x: itemX
                        y: itemY
                        width: itemWidth
                        height: itemHeight
                        selected: root.model.selectedItemId === itemId
                        onSelect: {
                            root.forceActiveFocus()
                            root.model.selectItem(itemId)
                        }
                        onMoveBy: (dx, dy) => root.model.moveItem(itemId, dx, dy)
                        onMoveEnded: root.model.finishItemTransform()
                        onResizeBy: (dx, dy) => root.model.resizeItem(itemId, dx, dy)
                        onResizeEnded: root.model.finishItemTransform()
                    }
                }
            }

            // The empty canvas: a tap clears the selection, a drag pans, the wheel and a pinch zoom.
            TapHandler {
                onTapped: (eventPoint) => {
                    root.forceActiveFocus()
                    const p = content.mapFromItem(viewer, eventPoint.position)
                    const hit = content.childAt(p.x, p.y)
                    if (!(hit instanceof BoardAssetCardView))
                        root.model.clearSelection()
                }
            }
            DragHandler {
                id: pan
                target: null
                property point last
                onActiveChanged: {
                    if (active)
                        last = centroid.position
                    else
                        viewer.endGesture()
                }
                onCentroidChanged: {
                    if (!active)
                        return
                    viewer.panBy(centroid.position.x - last.x, centroid.position.y - last.y)
                    last = centroid.position
                }
            }
            WheelHandler {
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                onWheel: (event) => viewer.wheelAt(event.angleDelta.y, point.position.x, point.position.y)
            }
            PinchHandler {
                target: null
                property real lastScale: 1
                onActiveChanged: {
                    if (active)
                        lastScale = 1
                    else
                        viewer.endGesture()
                }
                onActiveScaleChanged: {
                    viewer.zoomAt(activeScale / lastScale, centroid.position.x, centroid.position.y)
                    lastScale = activeScale
                }
            }
        }

        BoardHud {
            objectName: "boardHud"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            hasSelection: root.model.hasSelection
            onAddAssets: root.pickAssets()
            onZoomOut: root.model.zoomOut()
            onZoomIn: root.model.zoomIn()
            onFitView: root.model.fitView()
            onResetView: root.model.resetView()
            onRemoveSelected: root.model.removeSelected()
        }
    }
}
