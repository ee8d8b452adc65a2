import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Playback

// A video embedded in a view: plays `source` on black (or `backdrop`), muted and looping unless told otherwise,
// filling its box (cover) or showing all of it (contain). `running` once a frame is drawn.
Item {
    id: root

    property AppScope scope: null
    property string source: ""
    property bool muted: true
    property bool loop: true
    // False: no audio device is opened at all (set before the player is made).
    property alias audioOutput: session.audioOutput
    property int fit: VideoSurface.Cover
    // What shows around and before the picture.
    property alias backdrop: backdrop.color
    readonly property bool running: surface.framesRendered > 0
    readonly property string error: session.error
    readonly property MpvPlayer player: session.player

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: Colors.shade(1)
    }

    EmbeddedVideoSession {
        id: session
        scope: root.scope
        source: root.source
        muted: root.muted
        loop: root.loop
    }

    VideoSurface {
        id: surface
        anchors.fill: parent
        player: session.player
        fit: root.fit
    }
}
