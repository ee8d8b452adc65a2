pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quonta.Widgets

// A sound's backdrop: its palette's first colour with three soft blobs of the next ones
// circling over it, one turn every 15 s for as long as it shows, blurred wide under a faint
// white veil. A wide blur keeps no detail, so the blobs are drawn and blurred at a fraction of
// the size and stretched. No palette (loading, failed, empty): an empty area.
Item {
    id: root
    objectName: "animatedPaletteBackground"

    property alias scope: backdrop.scope
    property alias assetId: backdrop.assetId
    readonly property alias colors: backdrop.colors
    // Where the blobs are in their turn, 0 to 1.
    property real turn
    readonly property int shrink: 8
    readonly property bool painted: colors.length > 0

    AnimatedPaletteBackgroundState {
        id: backdrop
    }

    NumberAnimation on turn {
        from: 0
        to: 1
        duration: backdrop.periodMs
        loops: Animation.Infinite
        running: root.visible && root.painted
    }

    Item {
        id: small
        width: Math.max(1, Math.ceil(root.width / root.shrink))
        height: Math.max(1, Math.ceil(root.height / root.shrink))
        visible: false
        Rectangle {
            anchors.fill: parent
            color: root.painted ? root.colors[0] : "transparent"
        }
        Repeater {
            model: root.painted ? 3 : 0
            Effects.RadialGradient {
                id: blob
                required property int index
                readonly property paletteBlobPlace place: backdrop.blob(index, root.turn)
                readonly property color tint: index + 1 < root.colors.length ? root.colors[index + 1] : "transparent"
                anchors.fill: parent
                horizontalOffset: place.x * width / 2
                verticalOffset: place.y * height / 2
                horizontalRadius: place.radius * Math.min(width, height)
                verticalRadius: horizontalRadius
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(blob.tint.r, blob.tint.g, blob.tint.b, blob.place.opacity) }
                    GradientStop { position: 1; color: Qt.rgba(blob.tint.r, blob.tint.g, blob.tint.b, 0) }
                }
            }
        }
    }
    Effects.FastBlur {
        width: small.width
        height: small.height
        transformOrigin: Item.TopLeft
        scale: root.shrink
        visible: root.painted
        source: small
        // Sigma 60 at full size.
        radius: Math.min(64, 120 / root.shrink)
    }
    Rectangle {
        anchors.fill: parent
        visible: root.painted
        color: Qt.rgba(1, 1, 1, 0.1)
    }
}
