pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The analysis signals of one asset under its time line: a status while the list loads or when it
// failed, else the header with the menu of visible signals and a row per visible signal, its curve
// on the time line's axis under the detail player's playhead. English only.
Item {
    id: laneView
    objectName: "analysisLane"

    property AppScope scope: null
    property TemporalSignalAnalysisLaneState lane: null

    readonly property color secondaryText: Theme.colorScheme.onSurfaceVariant
    readonly property color outlineVariant: Theme.colorScheme.outlineVariant

    height: lane ? lane.laneHeight : 0
    clip: true

    component LaneStatus: Row {
        id: status
        property string icon
        property string text
        property string tooltip
        spacing: 6
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: status.icon
            size: 14
            color: laneView.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: status.text
            font.family: Typography.family
            font.pixelSize: 12
            color: laneView.secondaryText
        }
        QuontaTooltip {
            width: status.width
            height: status.height
            visible: status.tooltip.length > 0
            message: status.tooltip
        }
    }

    // While the signals load or when they failed: one status frame.
    Item {
        objectName: "analysisStatusFrame"
        anchors.fill: parent
        visible: laneView.lane && (laneView.lane.content === TemporalSignalAnalysisLaneState.Loading
                                   || laneView.lane.content === TemporalSignalAnalysisLaneState.Unavailable)
        Rectangle {
            width: parent.width
            height: 1
            color: laneView.outlineVariant
        }
        LaneStatus {
            anchors.centerIn: parent
            icon: laneView.lane && laneView.lane.content === TemporalSignalAnalysisLaneState.Unavailable ? "error_outline" : "hourglass_empty"
            text: laneView.lane ? laneView.lane.statusText : ""
            tooltip: laneView.lane ? laneView.lane.statusTooltip : ""
        }
    }

    Item {
        anchors.fill: parent
        visible: laneView.lane && laneView.lane.content === TemporalSignalAnalysisLaneState.Ready

        Item {
            id: header
            width: parent.width
            height: 32
            Rectangle {
                width: parent.width
                height: 1
                color: laneView.outlineVariant
            }
            Text {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Analysis"
                font.family: Typography.family
                font.pixelSize: 12
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            QuontaTooltip {
                id: menuButton
                objectName: "analysisSignalsButton"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                message: "Visible analysis signals"
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "visibility"
                    size: 18
                    color: laneView.secondaryText
                }
                TapHandler { onTapped: signalMenu.open() }
            }
        }

        Flickable {
            y: header.height
            width: parent.width
            height: parent.height - header.height
            contentWidth: width
            contentHeight: rows.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: laneView.lane ? laneView.lane.rows : []
                    delegate: Item {
                        id: row
                        required property analysisSignalEntry modelData
                        objectName: "analysisRow"
                        width: rows.width
                        height: 52

                        TemporalSignalRowState {
                            id: rowState
                            scope: laneView.scope
                            signalId: row.modelData.id
                            durationUs: laneView.lane ? laneView.lane.axisEndUs : 0
                        }

                        Text {
                            x: 12
                            width: 84 - 18
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.label
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            font.family: Typography.family
                            font.pixelSize: 11
                            color: laneView.secondaryText
                            QuontaTooltip {
                                anchors.fill: parent
                                message: row.modelData.label
                            }
                        }

                        Item {
                            x: 84
                            width: laneView.lane ? laneView.lane.trackWidth : 0
                            height: parent.height

                            Rectangle {
                                width: parent.width
                                height: 1
                                color: Colors.withAlpha(laneView.outlineVariant, 0.6)
                            }
                            LaneStatus {
                                anchors.centerIn: parent
                                visible: rowState.content !== TemporalSignalRowState.Ready
                                icon: rowState.content === TemporalSignalRowState.Unavailable ? "error_outline"
                                    : rowState.content === TemporalSignalRowState.NoSamples ? "show_chart" : "hourglass_empty"
                                text: rowState.statusText
                                tooltip: rowState.statusTooltip
                            }
                            TemporalSignalCurve {
                                objectName: "analysisCurve"
                                anchors.fill: parent
                                visible: rowState.content === TemporalSignalRowState.Ready
                                row: rowState
                                durationUs: laneView.lane ? laneView.lane.axisEndUs : 0
                                color: Theme.colorScheme.tertiary
                            }
                            // The playhead: over the curve, taking no clicks.
                            Rectangle {
                                x: laneView.lane ? laneView.lane.playheadX - 0.75 : 0
                                width: 1.5
                                height: parent.height
                                color: Theme.colorScheme.primary
                            }
                        }
                    }
                }
            }
        }
    }

    // The signals to show, each checked while visible; a choice toggles one.
    Popup {
        id: signalMenu
        objectName: "analysisSignalsMenu"
        parent: menuButton
        x: menuButton.width - width
        y: menuButton.height + 4
        // The lane sits at the window's bottom: the menu is pushed up to stay inside it.
        margins: 8
        padding: 6
        background: Rectangle {
            radius: 10
            color: Theme.colorScheme.surfaceContainerHighest
            border.width: 1
            border.color: laneView.outlineVariant
        }
        Column {
            Repeater {
                model: laneView.lane ? laneView.lane.entries : []
                delegate: Rectangle {
                    id: entry
                    required property analysisSignalEntry modelData
                    objectName: "analysisSignalEntry"
                    width: Math.min(260, entryLabel.implicitWidth) + 52
                    height: 48
                    radius: 6
                    color: entryHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
                    MaterialIcon {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.checked ? "check_box" : "check_box_outline_blank"
                        size: 18
                        color: entry.modelData.checked ? Theme.colorScheme.primary : laneView.secondaryText
                    }
                    Text {
                        id: entryLabel
                        x: 40
                        width: Math.min(260, implicitWidth)
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: 13
                        color: Theme.colorScheme.onSurface
                    }
                    HoverHandler { id: entryHover }
                    TapHandler { onTapped: laneView.lane.toggleSignal(entry.modelData.id) }
                }
            }
        }
    }
}
