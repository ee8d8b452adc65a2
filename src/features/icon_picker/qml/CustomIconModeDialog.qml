import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Icons

// How a custom icon is drawn: as a mask in the chosen colour (answered(false)) or in its own
// colours (answered(true)); answered(undefined) when dismissed.
Item {
    id: root

    property string path
    property color maskColor: "#2196F3"
    signal answered(var result)

    function open() { dialog.open() }

    anchors.fill: parent

    Popup {
        id: dialog
        objectName: "customIconModeDialog"
        property bool settled: false
        readonly property var texts: Localization.current

        function finish(result) {
            if (settled)
                return
            settled = true
            close()
            root.answered(result)
        }

        parent: Overlay.overlay
        modal: true
        dim: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        anchors.centerIn: parent
        padding: 0
        width: 320
        Overlay.modal: ModalBarrier { color: Colors.shade(0.26) }
        background: Item {}
        onClosed: finish(undefined)

        component ModeOption: Item {
            id: option
            property string iconId
            property var tint
            property string label
            signal chosen()
            width: 96
            height: 96
            Column {
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    radius: 12
                    color: Colors.withAlpha(Theme.colorScheme.surfaceContainerHighest, optionHover.hovered ? 0.6 : 0.3)
                    border.width: 1
                    border.color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.5)
                    QuontaIcon {
                        anchors.centerIn: parent
                        iconId: option.iconId
                        color: option.tint
                        size: 32
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: option.label
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: 500
                    color: Theme.colorScheme.onSurface
                }
            }
            HoverHandler { id: optionHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: option.chosen() }
        }

        contentItem: GlassModalContainer { // qmllint disable deferred-property-id
            implicitWidth: 320
            implicitHeight: column.implicitHeight + 48
            blurSigma: 6
            showAmbientGlow: true

            Column {
                id: column
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 8
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: dialog.texts.text("iconPickerModeTitle")
                    font.family: Typography.family
                    font.pixelSize: 16
                    font.weight: 700
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: dialog.texts.text("iconPickerModeMessage")
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: Theme.colorScheme.onSurfaceVariant
                }
                Item { width: 1; height: 16 }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 40
                    ModeOption {
                        objectName: "maskOption"
                        iconId: "custom:m:" + root.path
                        tint: root.maskColor
                        label: dialog.texts.text("iconPickerModeMask")
                        onChosen: dialog.finish(false)
                    }
                    ModeOption {
                        objectName: "originalOption"
                        iconId: "custom:c:" + root.path
                        tint: undefined
                        label: dialog.texts.text("iconPickerModeOriginal")
                        onChosen: dialog.finish(true)
                    }
                }
            }
        }
    }
}
