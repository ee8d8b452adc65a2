pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quonta.AssetGrid
import Quonta.AssetHover
import Quonta.Playback

// A video or animated picture card's hover layer: resting on the card for the debut delay plays
// it in the card, with the hover-to-scrub band, the compact timeline and the card's favourite
// and reactions on top; a video's magnifier in the corner stops it and opens the magnified box.
Item {
    id: button
    objectName: "videoMagnifierButton"

    property HoverVideoPreviewState overlay: null
    property GridCellActions actions: null
    property real buttonWidth: width
    property real bottomOffset: 0
    property bool suppressHoverPlayback: false
    property Item backdrop: null
    readonly property alias cardState: cardState

    anchors.fill: parent

    VideoMagnifierButtonState {
        id: cardState
        scope: button.overlay ? button.overlay.scope : null
        overlay: button.overlay
        suppressHoverPlayback: button.suppressHoverPlayback
        cardHeight: button.height
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onEntered: cardState.pointerEntered()
        onExited: cardState.pointerExited()

        Rectangle {
            id: corners
            anchors.fill: parent
            radius: 12
            visible: false
        }
        Item {
            id: inCard
            objectName: "videoMagnifierInCard"
            anchors.fill: parent
            visible: cardState.showInCard && (cardState.videoOutput !== null || cardState.animated)
            // The software scene graph runs no shaders: there the corners stay square.
            layer.enabled: visible && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: Effects.OpacityMask { maskSource: corners }

            Item {
                anchors.fill: parent
                opacity: cardState.frameReady ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                VideoSurface {
                    objectName: "videoMagnifierSurface"
                    anchors.fill: parent
                    visible: !cardState.animated
                    player: cardState.videoOutput ? cardState.videoOutput.player : null
                    outputSize: cardState.videoOutput ? cardState.videoOutput.outputSize : Qt.size(-1, -1)
                    fit: VideoSurface.Cover
                }
                Loader {
                    anchors.fill: parent
                    active: cardState.animated && cardState.playingLocally
                    source: "HoverCardAnimatedPicture.qml"
                    onLoaded: (item as HoverCardAnimatedPicture).cardState = cardState
                }
            }
            HoverVideoSeekRegion {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: cardState.bandHeight
                onSeek: (fraction) => cardState.performScrub(fraction)
                onScrubLeft: cardState.resumePlayback()
            }
            HoverVideoTimeline {
                objectName: "videoMagnifierTimeline"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                compact: true
                progress: cardState.progress
                duration: cardState.duration
                onSeek: (fraction) => cardState.performScrub(fraction)
                onScrub: (fraction) => cardState.performScrub(fraction)
                onScrubEnded: cardState.resumePlayback()
            }
        }

        AssetSocialMetadata {
            id: social
            scope: cardState.scope
            assetId: button.overlay ? button.overlay.asset.id : ""
        }
        AssetCardSocialStack {
            objectName: "videoMagnifierSocialStack"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 6
            anchors.rightMargin: 6
            visible: cardState.showSocial
            social: social
            hovered: cardState.hovering
            onPickerRequested: (assetId) => { if (button.actions) button.actions.pickReaction(assetId) }
        }

        MagnifierTrigger {
            buttonWidth: button.buttonWidth
            bottomOffset: button.bottomOffset
            backdrop: button.backdrop
            onEntered: (windowPosition) => {
                if (button.overlay) {
                    const corner = button.mapToItem(null, 0, 0)
                    button.overlay.cardOffset = Qt.point(corner.x, corner.y)
                    button.overlay.cardSize = Qt.size(button.width, button.height)
                }
                cardState.openMagnifier(windowPosition)
            }
            onExited: cardState.closeMagnifier()
        }
    }
}
