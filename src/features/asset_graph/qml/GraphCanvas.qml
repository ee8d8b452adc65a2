pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDisplay
import Quonta.AssetRelationships
import Quonta.AssetGraph

// The boxes at their slots on a 2300 by 2500 surface, the lines under them, panned and zoomed
// (0.12 to 3, at most 1000 beyond the surface). The first fit runs after the frame that first
// holds a box; a fresh canvas (another asset or repository) fits again. Pressing a box selects it.
Item {
    id: canvas
    objectName: "graphCanvas"

    property AssetGraphViewState state: null
    property bool fitScheduled: false
    readonly property alias viewport: viewport

    function fit() {
        if (!state)
            return
        const scale = state.fitScale(width, height)
        if (scale > 0)
            viewport.showAt(scale, 0, 0)
    }
    function scheduleFit() {
        if (fitScheduled || !state || state.boxes.length === 0)
            return
        fitScheduled = true
        firstFit.start()
    }
    // After the frame that first holds a box.
    Timer {
        id: firstFit
        interval: 0
        onTriggered: canvas.fit()
    }

    clip: true
    Component.onCompleted: scheduleFit()

    Connections {
        target: canvas.state
        function onCanvasGenerationChanged() { canvas.fitScheduled = false }
        function onBoxesChanged() { canvas.scheduleFit() }
    }

    ZoomViewport {
        id: viewport
        objectName: "graphViewport"
        anchors.fill: parent
        minScale: 0.12
        maxScale: 3
        boundaryMargin: 1000
        contentWidth: surface.width
        contentHeight: surface.height
        doubleTapZoom: false

        Item {
            id: surface
            objectName: "graphSurface"
            width: 2300
            height: 2500
            transform: Matrix4x4 { matrix: viewport.matrix }

            GraphEdgePainter {
                objectName: "graphEdges"
                anchors.fill: parent
                enabled: false
                edges: canvas.state ? canvas.state.edges : []
                relatedColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.48)
                childColor: Colors.withAlpha(Theme.colorScheme.primary, 0.48)
                derivationColor: Colors.withAlpha(Theme.colorScheme.tertiary, 0.9)
            }
            Repeater {
                model: canvas.state ? canvas.state.boxes : []
                delegate: QuontaTooltip {
                    id: box
                    required property graphBox modelData
                    readonly property bool selected: canvas.state !== null && canvas.state.selectedAssetId === modelData.assetId
                    objectName: "graphBox_" + modelData.assetId
                    x: modelData.x
                    y: modelData.y
                    width: 180
                    height: 72
                    message: modelData.label
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Keys.onReturnPressed: canvas.state.select(box.modelData.assetId)
                    Keys.onSpacePressed: canvas.state.select(box.modelData.assetId)

                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        // The primary container: the primary tinted into the surface.
                        color: box.selected ? Qt.tint(Theme.colorScheme.surface, Colors.withAlpha(Theme.colorScheme.primary, 0.3)) : Theme.colorScheme.surface
                        border.width: box.activeFocus ? 2 : 1
                        border.color: box.activeFocus || box.selected ? Theme.colorScheme.primary : Theme.colorScheme.outline
                        Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            text: box.modelData.label
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: Theme.colorScheme.onSurface
                        }
                        TapHandler {
                            onTapped: {
                                box.forceActiveFocus()
                                canvas.state.select(box.modelData.assetId)
                            }
                        }
                    }
                }
            }
        }
    }

    RelationAction {
        objectName: "graphFit"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        label: Localization.current.select("relationshipGraph", "graphFitAction")
        action: () => canvas.fit()
    }
}
