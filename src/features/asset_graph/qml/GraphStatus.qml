import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetRelationships
import Quonta.AssetGraph

// The line above the canvas: the counts (or that the walk runs), the legend, the notices of a
// bounded or partial walk, the last action's failure and Retry.
Rectangle {
    id: status
    objectName: "graphStatus"

    property AssetGraphViewState state: null
    readonly property var texts: Localization.current
    function text(key: string): string { return texts.select("relationshipGraph", key) }

    color: Theme.colorScheme.surface
    implicitHeight: flow.implicitHeight + 16

    component Note: Text {
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
        height: Math.max(implicitHeight, 30)
        verticalAlignment: Text.AlignVCenter
    }

    Flow {
        id: flow
        x: 12
        y: 8
        width: status.width - 24
        spacing: 12
        QuontaBusyIndicator {
            width: 16
            height: 30
            visible: status.state !== null && status.state.loading
            running: visible
        }
        Note {
            objectName: "graphCounts"
            color: Theme.colorScheme.onSurface
            text: status.state !== null && status.state.loading
                  ? status.text("graphLoadingMessage")
                  : status.texts.select("relationshipGraph", "graphCountsMessage",
                                        { assets: String(status.state ? status.state.assetCount : 0),
                                          relations: String(status.state ? status.state.relationCount : 0) })
        }
        Note { text: status.text("graphLegendMessage") }
        Note {
            objectName: "graphTruncated"
            visible: status.state !== null && status.state.truncated
            text: status.text("graphTruncatedNotice")
        }
        Note {
            objectName: "graphPartial"
            visible: status.state !== null && !status.state.loading && status.state.unavailableCount > 0
            color: Colors.danger
            text: status.state !== null && status.state.relationCount > 0 ? status.text("graphPartialReadNotice") : status.text("graphReadFailedNotice")
        }
        Note {
            objectName: "graphActionFailed"
            visible: status.state !== null && status.state.error !== ""
            color: Colors.danger
            text: status.texts.select("relationshipGraph", "graphActionFailedPrefix", { error: status.state ? status.state.error : "" })
        }
        RelationAction {
            objectName: "graphRetry"
            label: status.text("graphRetry")
            action: status.state !== null && !status.state.loading ? () => status.state.retry() : null
        }
    }
}
