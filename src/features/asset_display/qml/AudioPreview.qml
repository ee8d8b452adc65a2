pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Quonta.AssetDisplay
import Quonta.Theme
import Quonta.Widgets

// A sound on the detail player behind its cover art; the heads-up bar carries its scrubber.
// A click plays or pauses; a start that failed says why.
Item {
    id: root
    objectName: "audioPreview"

    property AssetDisplayViewState viewer: null

    DetailMediaPlayback {
        id: playback
        service: root.viewer ? root.viewer.playerService : null
        source: root.viewer ? root.viewer.mediaSource : ""
        take: root.viewer ? root.viewer.playbackTake : 0
    }

    // The cover: a 320 px square with rounded corners over a soft shadow, 140 px above centre.
    Item {
        id: coverBox
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -70
        width: 320
        height: 320
        visible: playback.errorText === ""
        RectangularGlow {
            anchors.fill: parent
            anchors.topMargin: 20
            anchors.bottomMargin: -20
            glowRadius: 20
            spread: 0
            cornerRadius: 40
            color: Colors.shade(0.5)
        }
        AssetThumbnail {
            id: cover
            objectName: "audioCover"
            anchors.fill: parent
            borderRadius: 20
            previewSize: "small"
            sources.scope: root.viewer ? root.viewer.scope : null
            Component.onCompleted: if (root.viewer) root.viewer.bindShownThumbnail(sources)
            Connections {
                target: root.viewer
                function onAssetShown() { root.viewer.bindShownThumbnail(cover.sources) }
            }
        }
    }
    TapHandler {
        onTapped: if (root.viewer) root.viewer.togglePlayback()
    }
    PlaybackError {
        anchors.centerIn: parent
        message: playback.errorText
    }
}
