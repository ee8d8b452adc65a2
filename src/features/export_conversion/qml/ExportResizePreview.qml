import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.ExportConversion

// The source as a thin frame and its output drawn from the frame's corner at its share of the
// source; the handle at the output's corner drags the share along the diagonal (1 to 100 %).
Item {
    id: preview

    required property ExportOptionsState state
    required property exportAssetRow row
    property bool dragEnabled: false
    readonly property var texts: Localization.current
    readonly property bool sized: row.sourceWidth >= 1 && row.sourceHeight >= 1
    readonly property real k: sized ? Math.max(0.0001, Math.min((width - 32) / row.sourceWidth, (height - 32) / row.sourceHeight)) : 1
    readonly property real frameWidth: Math.max(1, row.sourceWidth * k)
    readonly property real frameHeight: Math.max(1, row.sourceHeight * k)
    readonly property real q: sized ? Math.max(0, Math.min(1, Math.min(row.outputWidth / row.sourceWidth, row.outputHeight / row.sourceHeight))) : 1
    property real ratio: 1

    Rectangle {
        id: frame
        visible: preview.sized
        x: (preview.width - preview.frameWidth) / 2
        y: (preview.height - preview.frameHeight) / 2
        width: preview.frameWidth
        height: preview.frameHeight
        color: "transparent"
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.45)
    }
    ExportSourceThumbnail {
        state: preview.state
        row: preview.row
        large: true
        x: preview.sized ? frame.x : 0
        y: preview.sized ? frame.y : 0
        width: preview.sized ? preview.frameWidth * preview.q : preview.width
        height: preview.sized ? preview.frameHeight * preview.q : preview.height
    }
    Item {
        objectName: "export-resize-handle"
        visible: preview.sized && preview.dragEnabled
        x: frame.x + preview.frameWidth * preview.q - 10
        y: frame.y + preview.frameHeight * preview.q - 10
        width: 24
        height: 24
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            color: Theme.colorScheme.primary
            border.width: 2
            border.color: Theme.colorScheme.surface
        }
        QuontaTooltip {
            anchors.fill: parent
            message: preview.texts.select("exportConversionLabel", "dragResizeShort")
        }
        HoverHandler { cursorShape: Qt.SizeFDiagCursor }
        DragHandler {
            id: drag
            target: null
            property point last
            onActiveChanged: if (active) { preview.ratio = preview.q; last = centroid.scenePosition }
            onCentroidChanged: {
                if (!active)
                    return
                const dx = centroid.scenePosition.x - last.x
                const dy = centroid.scenePosition.y - last.y
                last = centroid.scenePosition
                const w = preview.frameWidth, h = preview.frameHeight
                preview.ratio = Math.max(0.01, Math.min(1, preview.ratio + (dx * w + dy * h) / (w * w + h * h)))
                preview.state.dragResize(Math.max(1, Math.min(100, Math.round(preview.ratio * 100))))
            }
        }
    }
}
