import QtQuick
import Quonta.AssetHover
import Quonta.Theme

// The thin progress bar along a hover video's bottom edge: it thickens under the pointer, shows
// the time there in a bubble, and turns clicks and horizontal drags into seeks.
Item {
    id: timeline
    objectName: "hoverVideoTimeline"

    property real progress: 0
    property real duration: 0
    property bool compact: false
    readonly property alias state: timelineState

    signal seek(real fraction)
    signal scrub(real fraction)
    signal scrubEnded()

    height: timelineState.areaHeight

    HoverVideoTimelineState {
        id: timelineState
        width: timeline.width
        compact: timeline.compact
        progress: timeline.progress
        duration: timeline.duration
        onSeek: (fraction) => timeline.seek(fraction)
        onScrub: (fraction) => timeline.scrub(fraction)
        onScrubEnded: timeline.scrubEnded()
    }

    Rectangle {
        id: track
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: timelineState.thickness
        Behavior on height { NumberAnimation { duration: QuontaMotion.durationOf(120) } }
        color: Qt.rgba(1, 1, 1, 0.2)
        Rectangle {
            objectName: "hoverVideoTimelineBar"
            width: timelineState.barFraction * parent.width
            height: parent.height
            color: "white"
        }
    }

    Rectangle {
        objectName: "hoverVideoTimelineBubble"
        visible: timelineState.bubbleVisible
        x: timelineState.bubbleLeft
        width: 54
        height: bubbleText.implicitHeight + 6
        anchors.bottom: track.top
        anchors.bottomMargin: 5
        radius: 5
        color: Qt.rgba(0, 0, 0, 0.82)
        Text {
            id: bubbleText
            anchors.centerIn: parent
            text: timelineState.bubbleText
            color: "white"
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        property real pressX: 0
        property bool dragging: false
        onEntered: timelineState.pointerEntered(mouseX)
        onExited: timelineState.pointerExited()
        onPressed: (mouse) => { pressX = mouse.x; dragging = false }
        onPositionChanged: (mouse) => {
            if (!pressed) {
                timelineState.pointerMoved(mouse.x)
                return
            }
            if (!dragging && Math.abs(mouse.x - pressX) >= 4) {
                dragging = true
                timelineState.dragStarted(pressX)
            }
            if (dragging)
                timelineState.dragUpdated(mouse.x)
        }
        onReleased: (mouse) => {
            if (dragging) {
                dragging = false
                timelineState.dragEnded()
            } else {
                timelineState.clicked(mouse.x)
            }
        }
        onCanceled: {
            if (dragging) {
                dragging = false
                timelineState.dragCancelled()
            }
        }
    }
}
