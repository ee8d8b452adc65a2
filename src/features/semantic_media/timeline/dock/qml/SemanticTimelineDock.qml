pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// One media asset's events, clips and the selected event's landmarks on one time axis, with the
// detail player's playhead. A click selects an item for the details panel; a drag on the empty
// track draws an interval event, a drag on a landmark moves it. Made anew for each asset.
// English only.
Item {
    id: dock
    objectName: "semanticTimelineDock"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId: ""
    readonly property alias timeline: dockState

    readonly property color primary: Theme.colorScheme.primary
    readonly property color secondaryText: Theme.colorScheme.onSurfaceVariant
    readonly property color outlineVariant: Theme.colorScheme.outlineVariant
    readonly property color surfaceHighest: Theme.colorScheme.surfaceContainerHighest
    readonly property color primaryContainer: Colors.withAlpha(Theme.colorScheme.primary, 0.3)
    readonly property color tertiary: Theme.colorScheme.tertiary
    readonly property color tertiaryContainer: Colors.withAlpha(Theme.colorScheme.tertiary, 0.3)

    clip: true

    SemanticTimelineDockState {
        id: dockState
        scope: dock.scope
        dialogs: dock.dialogs
        assetId: dock.assetId
        availableWidth: dock.width
        // The window's queued bar: each failure shows in turn, none hides another.
        onErrorShown: (message) => QuontaSnackBar.enqueue(message)
    }

    Column {
        anchors.fill: parent

        // Toolbar
        Item {
            width: parent.width
            height: 38
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    text: "Events"
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: 700
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    text: "Landmarks"
                    font.family: Typography.family
                    font.pixelSize: 13
                    color: dock.secondaryText
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                QuontaButton {
                    objectName: "timelineLandmarkButton"
                    visible: dockState.canAddLandmark
                    variant: QuontaButton.Variant.Text
                    topPadding: 4
                    bottomPadding: 4
                    leftPadding: 8
                    rightPadding: 8
                    icon: "place"
                    label: "Landmark"
                    action: () => dockState.beginLandmarkDraft()
                }
                // In place of the Event button's icon while a creation runs.
                QuontaBusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    running: dockState.busy
                    visible: dockState.busy
                }
                QuontaButton {
                    objectName: "timelineEventButton"
                    enabled: !dockState.busy
                    variant: QuontaButton.Variant.Text
                    topPadding: 4
                    bottomPadding: 4
                    leftPadding: 8
                    rightPadding: 8
                    icon: dockState.busy ? "" : "add"
                    label: "Event"
                    action: () => { if (!dockState.busy) dockState.createPointAtPlayhead() }
                }
            }
        }

        // Ruler
        Item {
            id: rulerRow
            width: parent.width
            height: 46
            visible: dockState.content === SemanticTimelineDockState.Ready
            Item {
                id: ruler
                x: 84
                width: dockState.trackWidth
                height: parent.height
                Repeater {
                    model: dockState.rulerTicks
                    delegate: Item {
                        id: tick
                        required property timelineRulerTick modelData
                        Rectangle {
                            x: tick.modelData.x
                            y: 27
                            width: 1
                            height: ruler.height - 27
                            color: Colors.withAlpha(dock.outlineVariant, 0.6)
                        }
                        Text {
                            x: dockState.rulerLabelLeft(tick.modelData.x, implicitWidth)
                            y: 7
                            text: tick.modelData.label
                            font.family: Typography.family
                            font.pixelSize: 10
                            color: dock.secondaryText
                        }
                    }
                }
            }
        }

        // Lanes
        Item {
            id: laneRow
            width: parent.width
            height: parent.height - 38 - 46

            Text {
                x: 12
                y: 22
                visible: dockState.content === SemanticTimelineDockState.Ready
                text: dockState.hasClips ? "Events\nClips" : "Events"
                lineHeight: 1.4
                font.family: Typography.family
                font.pixelSize: 12
                color: dock.secondaryText
            }

            Item {
                id: track
                objectName: "timelineTrack"
                x: 84
                width: dockState.trackWidth
                height: parent.height
                visible: dockState.content === SemanticTimelineDockState.Ready

                Rectangle {
                    width: parent.width
                    height: 1
                    color: dock.outlineVariant
                }

                // A drag on the empty track draws an interval.
                DragHandler {
                    objectName: "timelineTrackDrag"
                    target: null
                    xAxis.enabled: true
                    yAxis.enabled: false
                    enabled: !dockState.busy
                    onActiveChanged: {
                        if (active) {
                            dockState.beginIntervalDrag(centroid.pressPosition.x)
                            dockState.moveIntervalDrag(centroid.position.x)
                        } else {
                            dockState.finishIntervalDrag()
                        }
                    }
                    onCentroidChanged: if (active) dockState.moveIntervalDrag(centroid.position.x)
                    onCanceled: dockState.cancelIntervalDrag()
                }

                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    visible: dockState.showsEmptyStatus
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "segment"
                        size: 15
                        color: dock.secondaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "No semantic timeline items"
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: dock.secondaryText
                    }
                }

                Repeater {
                    model: dockState.clips
                    delegate: Rectangle {
                        id: clipChip
                        required property timelineClipBand modelData
                        objectName: "timelineClip"
                        x: modelData.box.x
                        y: modelData.box.y
                        width: modelData.box.width
                        height: modelData.box.height
                        radius: 6
                        color: modelData.selected ? dock.tertiaryContainer : dock.surfaceHighest
                        border.width: 1
                        border.color: modelData.selected || clipHover.hovered ? dock.tertiary : dock.outlineVariant
                        Behavior on color { ColorAnimation { duration: 120 } }
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 9
                            anchors.rightMargin: 9
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: clipChip.modelData.text
                            font.family: Typography.family
                            font.pixelSize: 11
                            color: clipChip.modelData.selected ? Theme.colorScheme.onSurface : dock.secondaryText
                        }
                        HoverHandler { id: clipHover }
                        TapHandler { onTapped: dockState.selectClip(clipChip.modelData.id) }
                        DragHandler { target: null; yAxis.enabled: false }
                    }
                }

                Repeater {
                    model: dockState.events
                    delegate: Rectangle {
                        id: eventItem
                        required property timelineEventBand modelData
                        objectName: "timelineEvent"
                        x: modelData.box.x
                        y: modelData.box.y
                        width: modelData.box.width
                        height: modelData.box.height
                        radius: modelData.point ? 8 : 7
                        color: modelData.point ? (modelData.selected ? dock.primary : dock.surfaceHighest)
                                               : (modelData.selected ? dock.primaryContainer : dock.surfaceHighest)
                        border.width: 1
                        border.color: modelData.selected || eventHover.hovered ? dock.primary : dock.outlineVariant
                        Behavior on color { ColorAnimation { duration: 120 } }
                        Rectangle {
                            visible: eventItem.modelData.point
                            anchors.centerIn: parent
                            width: 5
                            height: 5
                            radius: 2.5
                            color: eventItem.modelData.selected ? Colors.white : dock.primary
                        }
                        Text {
                            visible: !eventItem.modelData.point
                            anchors.fill: parent
                            anchors.leftMargin: 9
                            anchors.rightMargin: 9
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: eventItem.modelData.label
                            font.family: Typography.family
                            font.pixelSize: 12
                            color: eventItem.modelData.selected ? Theme.colorScheme.onSurface : dock.secondaryText
                        }
                        QuontaTooltip {
                            anchors.fill: parent
                            visible: eventItem.modelData.point
                            message: eventItem.modelData.label
                        }
                        HoverHandler { id: eventHover }
                        TapHandler { onTapped: dockState.selectEvent(eventItem.modelData.id) }
                        DragHandler { target: null; yAxis.enabled: false }
                    }
                }

                Repeater {
                    model: dockState.landmarks
                    delegate: Rectangle {
                        id: landmarkItem
                        required property timelineLandmarkBand modelData
                        objectName: "timelineLandmark"
                        x: modelData.box.x
                        y: modelData.box.y
                        width: modelData.box.width
                        height: modelData.box.height
                        radius: 4
                        color: modelData.preferred ? dock.tertiaryContainer
                                                   : modelData.selected ? dock.primaryContainer : dock.surfaceHighest
                        border.width: modelData.preferred || modelData.selected ? 1.5 : 1
                        border.color: modelData.preferred ? dock.tertiary
                                                          : (modelData.selected || landmarkHover.hovered) ? dock.primary : dock.outlineVariant
                        Behavior on color { ColorAnimation { duration: 100 } }
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: landmarkItem.modelData.preferred ? "star" : "place"
                            size: 11
                            color: landmarkItem.modelData.preferred ? dock.tertiary : dock.primary
                        }
                        HoverHandler { id: landmarkHover }
                        TapHandler { onTapped: dockState.selectLandmark(landmarkItem.modelData.id) }
                        DragHandler {
                            id: landmarkDrag
                            target: null
                            yAxis.enabled: false
                            enabled: !dockState.busy
                            property real lastX: 0
                            onActiveChanged: {
                                if (active) {
                                    lastX = 0
                                    dockState.beginLandmarkDrag(landmarkItem.modelData.id)
                                } else {
                                    dockState.finishLandmarkDrag()
                                }
                            }
                            onTranslationChanged: {
                                if (!active)
                                    return
                                dockState.moveLandmarkDrag(translation.x - lastX)
                                lastX = translation.x
                            }
                            onCanceled: dockState.cancelLandmarkDrag()
                        }
                    }
                }

                Rectangle {
                    objectName: "timelineDragPreview"
                    visible: dockState.dragging
                    x: dockState.dragBox.x
                    y: dockState.dragBox.y
                    width: dockState.dragBox.width
                    height: dockState.dragBox.height
                    radius: 6
                    color: Colors.withAlpha(dock.primary, 0.18)
                    border.width: 1
                    border.color: dock.primary
                }

                Rectangle {
                    objectName: "timelinePlayhead"
                    x: dockState.playheadX
                    y: 0
                    width: 1.5
                    height: track.height
                    color: dock.primary
                }
            }

            Row {
                anchors.centerIn: parent
                spacing: 6
                visible: dockState.content !== SemanticTimelineDockState.Ready
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: dockState.content === SemanticTimelineDockState.EventsUnavailable
                          || dockState.content === SemanticTimelineDockState.ClipsUnavailable ? "error" : "hourglass_empty"
                    size: 15
                    color: dock.secondaryText
                }
                QuontaTooltip {
                    anchors.verticalCenter: parent.verticalCenter
                    width: statusLabel.implicitWidth
                    height: statusLabel.implicitHeight
                    message: dockState.statusTooltip
                    Text {
                        id: statusLabel
                        text: dockState.statusText
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: dock.secondaryText
                    }
                }
            }
        }
    }

    // The landmark composer floats over the dock.
    Rectangle {
        id: composer
        objectName: "timelineLandmarkComposer"
        visible: dockState.composerOpen
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 40
        width: 248
        height: composerColumn.implicitHeight + 24
        radius: 12
        color: Theme.colorScheme.surfaceContainerHigh
        border.width: 1
        border.color: dock.outlineVariant

        Column {
            id: composerColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Row {
                spacing: 6
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "place"
                    size: 15
                    color: dock.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dockState.composerTitle
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
            }
            TextField {
                id: roleField
                objectName: "timelineLandmarkRole"
                width: parent.width
                enabled: !dockState.busy
                placeholderText: "Role"
                text: dockState.landmarkRole
                onTextEdited: dockState.landmarkRole = text
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            TextField {
                objectName: "timelineLandmarkLabel"
                width: parent.width
                enabled: !dockState.busy
                placeholderText: "Label (optional)"
                text: dockState.landmarkLabel
                onTextEdited: dockState.landmarkLabel = text
            }
            Row {
                anchors.right: parent.right
                spacing: 6
                QuontaButton {
                    objectName: "timelineLandmarkCancel"
                    enabled: !dockState.busy
                    variant: QuontaButton.Variant.Text
                    label: "Cancel"
                    action: () => dockState.cancelLandmarkDraft()
                }
                QuontaButton {
                    objectName: "timelineLandmarkAdd"
                    enabled: !dockState.busy
                    variant: QuontaButton.Variant.Primary
                    label: "Add"
                    action: () => dockState.addLandmark()
                }
            }
        }
    }
}
