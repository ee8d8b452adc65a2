pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The assets a manual run failed on, each with its message, and the run's correlation id to quote
// when asking about it.
Popup {
    id: dialog

    property var messages: []
    property string correlationId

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
    width: parent ? Math.min(520 + 48, parent.width - 48) : 568
    height: parent ? Math.min(body.implicitHeight + 48, parent.height - 48) : 480
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: answered(undefined)

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6

        Column {
            id: body
            x: 24
            y: 20
            width: parent.width - 48
            spacing: 12
            Text {
                objectName: "runFailureTitle"
                width: parent.width
                text: dialog.label("failureDetails")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            ListView {
                id: failures
                width: parent.width
                // As tall as its rows, within what the window leaves the dialog.
                height: Math.min(contentHeight, Math.max(80, dialog.parent ? dialog.parent.height - 280 : 320))
                clip: true
                interactive: contentHeight > height
                model: dialog.messages.length
                delegate: Column {
                    id: row
                    required property int index
                    width: ListView.view.width
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: 1
                        color: Theme.colorScheme.outlineVariant
                    }
                    Row {
                        width: parent.width
                        topPadding: 10
                        bottomPadding: 10
                        spacing: 10
                        MaterialIcon {
                            name: "error_outline"
                            size: 20
                            color: Theme.colorScheme.error
                        }
                        Text {
                            objectName: "runFailureMessage"
                            width: parent.width - 30
                            text: dialog.messages[row.index] ?? ""
                            wrapMode: Text.Wrap
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: Theme.colorScheme.onSurface
                        }
                    }
                }
            }
            Text {
                text: dialog.label("correlationId")
                font.family: Typography.family
                font.pixelSize: Typography.small
                font.weight: 600
                color: Theme.colorScheme.onSurfaceVariant
            }
            TextEdit {
                objectName: "runFailureCorrelation"
                width: parent.width
                text: dialog.correlationId
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.colorScheme.onSurface
                selectionColor: Colors.withAlpha(Theme.colorScheme.primary, 0.35)
            }
            Item {
                width: parent.width
                height: close.implicitHeight
                QuontaButton {
                    id: close
                    objectName: "runFailureClose"
                    anchors.right: parent.right
                    variant: QuontaButton.Variant.Primary
                    label: dialog.label("close")
                    action: () => dialog.close()
                }
            }
        }
    }
}
