import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.MediaWorkbench
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The workbench docked by one host: the resize handle, the header and the active panel's body,
// in a box of the layout's height (0, and nothing drawn, while it docks elsewhere or beta
// features are off). The layout is the window's, so both hosts show the same one.
Item {
    id: bench
    objectName: "mediaWorkbench"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId: ""
    property string mimeType: ""
    property int host: MediaWorkbenchViewState.MediaOnly
    property real availableHeight: 0
    readonly property alias workbench: benchState
    readonly property var texts: Localization.current

    function label(key: string): string { return texts.select("workbenchLabel", key) }

    MediaWorkbenchViewState {
        id: benchState
        scope: bench.scope
        assetId: bench.assetId
        mimeType: bench.mimeType
        host: bench.host
        availableHeight: bench.availableHeight
    }

    implicitHeight: benchState.height
    height: implicitHeight
    visible: benchState.docked
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        color: Theme.colorScheme.surface
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.tokens.dividerColor
        }
    }

    // Dragging up makes the workbench taller; for assistive technology an adjustable element
    // whose value is the height.
    Item {
        id: handle
        objectName: "workbenchResizeHandle"
        width: parent.width
        height: 6
        property int value: Math.round(benchState.height)
        property int minimumValue: 40
        property int maximumValue: Math.round(benchState.maxHeight)
        property int stepSize: 24
        property real lastY: 0
        Accessible.role: Accessible.Slider
        Accessible.name: bench.label("resize")
        Accessible.description: bench.label("expand") + " / " + bench.label("collapse")
        Accessible.onIncreaseAction: benchState.resizeBy(24)
        Accessible.onDecreaseAction: benchState.resizeBy(-24)
        MouseArea {
            anchors.fill: parent
            enabled: !benchState.collapsed
            cursorShape: Qt.SizeVerCursor
            onPressed: mouse => handle.lastY = mapToItem(null, mouse.x, mouse.y).y
            onPositionChanged: mouse => {
                const y = mapToItem(null, mouse.x, mouse.y).y
                benchState.resizeBy(handle.lastY - y)
                handle.lastY = y
            }
        }
    }

    WorkbenchHeader {
        id: header
        y: handle.height
        width: parent.width
        height: 34
        workbench: benchState
        texts: bench.texts
    }

    Loader {
        id: body
        objectName: "workbenchBody"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: Math.max(0, benchState.height - handle.height - header.height)
        active: benchState.docked && benchState.bodyShown && benchState.activeKind === MediaWorkbenchViewState.Timeline
        // Qt 6.4 refuses bound components in a Loader, so the component reads the outer ids through its context.
        sourceComponent: SemanticTimelineWithAnalysis {
            scope: bench.scope // qmllint disable unqualified
            dialogs: bench.dialogs // qmllint disable unqualified
            assetId: bench.assetId // qmllint disable unqualified
        }
    }
}
