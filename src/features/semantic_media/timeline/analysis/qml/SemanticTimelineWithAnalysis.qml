import QtQuick
import Quonta.Core
import Quonta.SemanticMedia
import Quonta.Widgets

// The time line of one media asset above its analysis lane: the dock takes what the lane leaves;
// the lane stands while the signals load, when they failed and when the asset has any. Made anew
// for each asset, so each starts with its first signal alone. English only.
Item {
    id: root
    objectName: "semanticTimelineWithAnalysis"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId: ""
    readonly property alias timeline: dock.timeline
    readonly property alias analysis: laneState
    // What the lane takes under the dock (0 when it is absent).
    readonly property real analysisHeight: laneState.present ? laneState.laneHeight : 0

    // The lane's axis: the player's media and the events, clips left out.
    TemporalSignalAnalysisLaneState {
        id: laneState
        scope: root.scope
        assetId: root.assetId
        availableWidth: root.width
    }

    SemanticTimelineDock {
        id: dock
        width: parent.width
        height: parent.height - root.analysisHeight
        scope: root.scope
        dialogs: root.dialogs
        assetId: root.assetId
    }

    TemporalSignalAnalysisLane {
        y: dock.height
        width: parent.width
        visible: laneState.present
        scope: root.scope
        lane: laneState
    }
}
