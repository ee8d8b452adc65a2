pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetDisplay
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets

// The heads-up bar's seek bar for a sound: its picture and name beside the waveform, coloured
// up to the play position; hovering shows the time under the pointer, a press or a drag seeks.
Item {
    id: root
    objectName: "audioWaveformScrubber"

    property AppScope scope: null
    property AssetDisplayViewState viewer: null

    implicitHeight: 48

    AudioWaveformScrubberState {
        id: state
        service: root.viewer ? root.viewer.playerService : null
        // Read only while shown (the bar shows it for sounds alone).
        assetId: root.visible && root.viewer ? root.viewer.shownId : ""
        areaWidth: area.width
    }

    AssetThumbnail {
        id: picture
        width: 48
        height: 48
        borderRadius: 8
        previewSize: "small"
        sources.scope: root.scope
        Component.onCompleted: if (root.viewer) root.viewer.bindShownThumbnail(sources)
        Connections {
            target: root.viewer
            function onAssetShown() { root.viewer.bindShownThumbnail(picture.sources) }
        }
    }

    Column {
        x: picture.width + 12
        width: root.width - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: root.viewer ? root.viewer.fileName : ""
            color: Colors.white
            font.family: Typography.family
            font.pixelSize: 12
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            id: area
            objectName: "audioWaveformArea"
            width: parent.width
            height: 32

            WaveformPainter {
                objectName: "audioWaveform"
                anchors.fill: parent
                waveform: state.waveform
                progress: state.progress
            }
            Rectangle {
                visible: state.hovering
                x: state.hoverX - 1
                width: 2
                height: parent.height
                color: Colors.light(0.4)
            }
            Rectangle {
                objectName: "audioWaveformHoverLabel"
                visible: state.hovering
                x: state.hoverX - 30
                y: -36
                width: hoverText.implicitWidth + 16
                height: hoverText.implicitHeight + 8
                radius: 6
                color: Colors.shade(0.85)
                border.width: 1
                border.color: Colors.light(0.2)
                Text {
                    id: hoverText
                    anchors.centerIn: parent
                    text: state.hoverLabel
                    color: Colors.white
                    font.family: Typography.family
                    font.pixelSize: 11
                    font.bold: true
                }
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onPositionChanged: mouse => {
                    state.hoverUpdate(mouse.x)
                    if (pressed)
                        state.scrubUpdate(mouse.x)
                }
                onExited: state.hoverExit()
                onPressed: mouse => state.scrubStart(mouse.x)
                onReleased: state.scrubEnd()
                onCanceled: state.scrubEnd()
            }
        }
    }
}
