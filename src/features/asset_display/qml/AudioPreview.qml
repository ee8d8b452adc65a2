pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetDisplay
import Quonta.Theme
import Quonta.Widgets

// A sound on the detail player behind its cover art (or a note); the heads-up bar carries its
// scrubber. A click plays or pauses; a start that failed says why.
Item {
    id: root
    objectName: "audioPreview"

    property AssetDisplayViewState viewer: null

    DetailMediaPlayback {
        id: playback
        service: root.viewer ? root.viewer.playerService : null
        source: root.viewer ? root.viewer.mediaSource : ""
    }

    Image {
        id: cover
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.6
        height: width
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: false
        visible: status === Image.Ready
        source: root.viewer && root.viewer.previewPath !== "" ? root.viewer.pictureUrl(root.viewer.previewPath) : ""
        sourceSize: Qt.size(768, 768) // qmllint disable type
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: !cover.visible
        name: "music_note"
        size: 160
        color: Colors.light(0.3)
    }
    TapHandler {
        onTapped: if (root.viewer) root.viewer.togglePlayback()
    }
    PlaybackError {
        anchors.centerIn: parent
        message: playback.errorText
    }
}
