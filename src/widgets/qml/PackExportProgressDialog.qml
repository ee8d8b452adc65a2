import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets

// The wait while a pack is written: its title, a bar of unknown length and "Please wait…". The
// barrier and Escape cannot dismiss it; it answers once `activity.running` turns false.
Popup {
    id: dialog

    property string title
    property string message
    property ExportWait activity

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
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(360, parent.width - 40) : 360
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onOpened: if (!activity || !activity.running) finish()

    Connections {
        target: dialog.activity
        function onRunningChanged() {
            if (!dialog.activity.running)
                dialog.finish()
        }
    }

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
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
                objectName: "packExportProgressTitle"
                width: parent.width
                text: dialog.title
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            ProgressBar {
                width: parent.width
                indeterminate: true
            }
            Text {
                width: parent.width
                text: dialog.message
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                color: Theme.current.primaryTextColor
            }
        }
    }
}
