import QtQuick
import Quonta.Core
import Quonta.Playback
import Quonta.Theme
import Quonta.TagHover

// The tag card's video: its first asset on the shared hover player, cover-filled on black in the
// asset's proportions, faded in over 400 ms once it plays. It loops and is not muted.
Item {
    id: root
    objectName: "tagHoverVideo"

    property AppScope scope: null
    property string source
    property double volume: 0.5
    // Width ÷ height; 0: the block's own.
    property double aspect: 0
    readonly property bool ready: player.ready
    readonly property int framesRendered: surface.framesRendered

    TagHoverVideoPlayer {
        id: player
        scope: root.scope
        source: root.source
        volume: root.volume
    }

    Item {
        id: frame
        objectName: "tagHoverVideoFrame"
        anchors.centerIn: parent
        readonly property bool shaped: root.aspect > 0
        width: shaped ? Math.min(root.width, root.height * root.aspect) : root.width
        height: shaped ? width / root.aspect : root.height
        layer.enabled: true
        opacity: player.ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(400) } }

        Rectangle {
            anchors.fill: parent
            color: "black"
        }
        VideoSurface {
            id: surface
            anchors.fill: parent
            player: player.videoOutput ? player.videoOutput.player : null
            outputSize: player.videoOutput ? player.videoOutput.outputSize : Qt.size(-1, -1)
            fit: VideoSurface.Cover
        }
    }
}
