pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// What acts on the whole selection: in the Trash, restore and delete for ever; elsewhere the
// rename, the thumbnails made again (not while a run goes on), the export to disk and the move to
// the Trash.
Column {
    id: actions

    required property BatchPanelState batch
    readonly property var texts: Localization.current

    width: parent ? parent.width : 0
    spacing: 6

    component BulkButton: Rectangle {
        id: button
        property string label
        property string icon
        property bool danger: false
        property bool active: true
        signal triggered()
        readonly property color ink: button.danger ? Theme.colorScheme.error : Theme.colorScheme.onSurface
        width: actions.width
        height: 34
        radius: 8
        opacity: button.active ? 1 : 0.45
        color: Colors.withAlpha(button.ink, hover.hovered && button.active ? 0.08 : 0)
        border.width: 1
        border.color: Colors.withAlpha(button.ink, button.danger ? 0.55 : 0.22)
        Row {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 16
                color: button.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: button.ink
                font.family: Typography.family
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
        HoverHandler { id: hover; cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor }
        TapHandler {
            enabled: button.active
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: button.triggered()
        }
    }

    BulkButton {
        objectName: "batchRestoreAll"
        visible: actions.batch.inTrash
        label: actions.texts.text("batchRestoreAll")
        icon: "restore"
        onTriggered: actions.batch.restoreAll()
    }
    BulkButton {
        objectName: "batchDeleteForever"
        visible: actions.batch.inTrash
        danger: true
        label: actions.texts.text("batchDeleteForever")
        icon: "delete_forever"
        onTriggered: actions.batch.deleteForever()
    }
    BulkButton {
        objectName: "batchRenameSelection"
        visible: !actions.batch.inTrash
        label: actions.texts.text("batchRenameSelection")
        icon: "drive_file_rename_outline"
        onTriggered: actions.batch.renameSelection()
    }
    BulkButton {
        objectName: "batchRegenerate"
        visible: !actions.batch.inTrash
        active: !actions.batch.regenerating
        label: actions.texts.text("batchRegenerateThumbnails")
        icon: "refresh"
        onTriggered: actions.batch.regenerateThumbnails()
    }
    BulkButton {
        objectName: "batchExportAll"
        visible: !actions.batch.inTrash
        label: actions.texts.text("batchExportEllipsis")
        icon: "download"
        onTriggered: actions.batch.exportToDisk()
    }
    BulkButton {
        objectName: "batchMoveToTrash"
        visible: !actions.batch.inTrash
        danger: true
        label: actions.texts.text("batchMoveToTrash")
        icon: "delete_outline"
        onTriggered: actions.batch.moveToTrash()
    }
}
