import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets

// The files an operation left out or could not take, each with its reason, over the whole
// window. `rows` holds maps of file, reason, kind (the word for failed or skipped) and skipped.
// Answers undefined when closed, by its button, the barrier or Escape.
Popup {
    id: dialog

    property string title
    property var rows: []
    property string closeLabel

    signal answered(var result)
    property bool settled: false

    function finish() {
        if (settled)
            return
        settled = true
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
    width: parent ? Math.min(520, parent.width - 40) : 520
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish()
    onOpened: settled = false

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            Text {
                objectName: "fileProblemsTitle"
                width: parent.width
                text: dialog.title
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            ListView {
                id: list
                objectName: "fileProblemsList"
                width: parent.width
                // Grows with its rows up to about half the window, then scrolls.
                height: Math.min(contentHeight, dialog.parent ? dialog.parent.height * 0.5 : 320)
                clip: true
                spacing: 10
                model: dialog.rows
                boundsBehavior: Flickable.StopAtBounds
                // Only a list taller than its place shows the bar.
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                    visible: list.contentHeight > list.height + 1
                }
                delegate: Column {
                    id: row
                    required property var modelData
                    width: ListView.view.width - 12
                    spacing: 2
                    Row {
                        width: parent.width
                        spacing: 8
                        Text {
                            id: kindLabel
                            text: row.modelData.kind
                            font.family: Typography.family
                            font.pixelSize: Typography.caption
                            font.weight: 600
                            color: row.modelData.skipped ? Theme.current.secondaryTextColor : Theme.colorScheme.error
                        }
                        Text {
                            width: parent.width - kindLabel.width - 8
                            text: row.modelData.file
                            elide: Text.ElideMiddle
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            font.weight: 600
                            color: Theme.current.primaryTextColor
                        }
                    }
                    Text {
                        width: parent.width
                        text: row.modelData.reason
                        wrapMode: Text.Wrap
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.current.secondaryTextColor
                    }
                }
            }
            Row {
                anchors.right: parent.right
                QuontaButton {
                    objectName: "fileProblemsClose"
                    variant: QuontaButton.Variant.Primary
                    label: dialog.closeLabel
                    action: () => dialog.finish()
                }
            }
        }
    }
}
