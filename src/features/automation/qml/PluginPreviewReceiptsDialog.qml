pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// What a preview's plug-in actions would change, one tile per proposed tag; nothing was written.
Popup {
    id: dialog

    // One entry per proposal, in parallel: "Add tag “sky”", "3 assets", "Provided by …", why.
    property var tags: []
    property var counts: []
    property var providers: []
    property var explanations: []

    readonly property var texts: Localization.current
    signal answered(var result)
    function label(key) { return texts.select("automationWorkspaceLabel", key) }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.max(360, Math.min(680, parent.width - 48)) : 680
    height: parent ? Math.max(360, Math.min(700, parent.height - 48)) : 700
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: answered(undefined)

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true

        Row {
            id: header
            x: 24
            y: 18
            width: parent.width - 48
            height: 36
            spacing: 10
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "visibility"
                size: 20
                color: Theme.colorScheme.primary
            }
            Text {
                objectName: "pluginPreviewTitle"
                width: parent.width - 80
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.label("previewTitle")
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
        }
        Rectangle {
            id: notice
            x: 24
            y: header.y + header.height + 10
            width: parent.width - 48
            height: noticeText.implicitHeight + 20
            radius: 10
            color: Colors.withAlpha(Theme.colorScheme.primary, 0.1)
            MaterialIcon {
                id: shield
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "shield"
                size: 18
                color: Theme.colorScheme.primary
            }
            Text {
                id: noticeText
                x: shield.x + shield.width + 10
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - 12
                wrapMode: Text.Wrap
                text: dialog.label("previewNotice")
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.colorScheme.onSurface
            }
        }
        ListView {
            x: 24
            y: notice.y + notice.height + 12
            width: parent.width - 48
            height: parent.height - y - 72
            clip: true
            spacing: 10
            model: dialog.tags.length
            delegate: Rectangle {
                id: tile
                required property int index
                width: ListView.view.width
                height: column.implicitHeight + 24
                radius: 12
                color: Theme.colorScheme.surfaceContainerHighest
                Column {
                    id: column
                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 4
                    Text {
                        text: dialog.label("previewWould")
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    Text {
                        objectName: "pluginPreviewTag"
                        text: dialog.tags[tile.index] ?? ""
                        font.family: Typography.family
                        font.pixelSize: Typography.subtitle
                        font.weight: 600
                        color: Theme.colorScheme.onSurface
                    }
                    Text {
                        text: dialog.counts[tile.index] ?? ""
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.colorScheme.onSurface
                    }
                    Text {
                        text: dialog.providers[tile.index] ?? ""
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    Text {
                        width: parent.width
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        text: dialog.explanations[tile.index] ?? ""
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    Text {
                        text: dialog.label("previewSafe")
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.primary
                    }
                }
            }
        }
        QuontaButton {
            objectName: "pluginPreviewClose"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            label: dialog.label("close")
            action: () => dialog.close()
        }
    }
}
