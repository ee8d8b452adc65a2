import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Playback

// Choosing the frame of a video that becomes the asset's thumbnail: the video paused in the
// dialog's own player, a scrub bar, and "Use Frame". It closes itself on Cancel, on its close
// button and after a successful save (answered(undefined) each time); its controls do nothing
// while a frame is being extracted.
Popup {
    id: dialog

    required property FramePickerController controller
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property bool saving: controller.saving

    signal answered(var result)
    property bool settled: false

    function finish() {
        if (settled)
            return
        settled = true
        controller.closeFromOutside()
        close()
        answered(undefined)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: 600
    height: 520
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish()
    onOpened: settled = false

    Connections {
        target: dialog.controller
        function onSaved() {
            QuontaSnackBar.show(dialog.texts.text("framePickerSaved"))
            dialog.finish()
        }
        function onFailed(error: string) {
            QuontaSnackBar.show(dialog.texts.text("framePickerFailed") + error)
        }
    }

    // The dialog reaches its parts by id, so its content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        id: frame
        implicitWidth: 600
        implicitHeight: 520
        showAmbientGlow: true

        Item {
            id: header
            x: 20
            width: parent.width - 40
            height: 60
            MaterialIcon {
                id: cameraIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "videocam"
                size: 22
                color: dialog.scheme.primary
            }
            Text {
                objectName: "framePickerTitle"
                anchors.left: cameraIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.texts.text("framePickerTitle")
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 600
                color: dialog.scheme.onSurface
            }
            QuontaButton {
                id: closeButton
                objectName: "framePickerClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                variant: QuontaButton.Variant.Text
                enabled: !dialog.saving
                opacity: enabled ? 1 : 0.4
                leftPadding: 6
                rightPadding: 6
                topPadding: 6
                bottomPadding: 6
                child: MaterialIcon { anchors.centerIn: parent; name: "close"; size: 20; color: dialog.scheme.onSurfaceVariant }
                action: () => { if (!dialog.saving) dialog.finish() }
            }
        }
        Rectangle {
            id: divider
            anchors.top: header.bottom
            width: parent.width
            height: 1
            color: dialog.scheme.outlineVariant
        }

        Rectangle {
            id: videoArea
            objectName: "framePickerVideo"
            anchors.top: divider.bottom
            anchors.topMargin: 16
            anchors.bottom: scrubRow.top
            anchors.bottomMargin: 12
            x: 20
            width: parent.width - 40
            radius: 8
            color: Colors.shade(1)
            clip: true
            VideoSurface {
                id: surface
                objectName: "framePickerSurface"
                anchors.fill: parent
                player: dialog.controller.player
                fit: VideoSurface.Contain
            }
        }

        Row {
            id: scrubRow
            anchors.bottom: hint.top
            anchors.bottomMargin: 6
            x: 20
            width: parent.width - 40
            spacing: 12
            Text {
                id: positionLabel
                objectName: "framePickerPosition"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.controller.positionLabel
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: dialog.scheme.onSurfaceVariant
            }
            Slider {
                id: scrub
                objectName: "framePickerScrub"
                anchors.verticalCenter: parent.verticalCenter
                width: scrubRow.width - positionLabel.width - durationLabel.width - 2 * scrubRow.spacing
                from: 0
                to: dialog.controller.duration
                value: Math.max(0, Math.min(dialog.controller.position, dialog.controller.duration))
                enabled: !dialog.saving
                live: true
                onMoved: dialog.controller.scrub(value)
                onPressedChanged: if (!pressed) dialog.controller.endScrub()
            }
            Text {
                id: durationLabel
                objectName: "framePickerDuration"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.controller.durationLabel
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: dialog.scheme.onSurfaceVariant
            }
        }
        Text {
            id: hint
            anchors.bottom: footer.top
            anchors.bottomMargin: 14
            x: 20
            width: parent.width - 40
            text: dialog.texts.text("framePickerHint")
            wrapMode: Text.Wrap
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: dialog.scheme.onSurfaceVariant
        }

        Row {
            id: footer
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 8
            QuontaButton {
                objectName: "framePickerCancel"
                variant: QuontaButton.Variant.Text
                label: dialog.texts.text("framePickerCancel")
                enabled: !dialog.saving
                opacity: enabled ? 1 : 0.4
                action: () => { if (!dialog.saving) dialog.finish() }
            }
            QuontaButton {
                objectName: "framePickerUse"
                variant: QuontaButton.Variant.Primary
                enabled: !dialog.saving
                child: Row {
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        visible: !dialog.saving
                        anchors.verticalCenter: parent.verticalCenter
                        name: "photo_camera"
                        size: 18
                        color: dialog.scheme.onPrimary
                    }
                    QuontaBusyIndicator {
                        visible: dialog.saving
                        running: dialog.saving
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: dialog.saving ? dialog.texts.text("framePickerExtracting") : dialog.texts.text("framePickerUse")
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: 600
                        color: dialog.scheme.onPrimary
                    }
                }
                action: () => dialog.controller.save()
            }
        }
    }
}
