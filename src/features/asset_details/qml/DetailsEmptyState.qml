import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// Nothing to show: a hint, or in the Trash what the Trash offers and, with items, Restore All
// and Wipe Trash (which asks first).
Flickable {
    id: empty

    required property AssetDetailsPanelState details
    readonly property var texts: Localization.current
    readonly property bool trashActions: empty.details.inTrash && empty.details.trashHasItems

    contentWidth: width
    contentHeight: Math.max(240, height)
    boundsBehavior: Flickable.StopAtBounds
    onVisibleChanged: if (visible) empty.details.setScrollOffset(0)

    Column {
        id: block
        width: Math.min(220, empty.width - 32)
        x: (empty.width - width) / 2
        y: Math.max(0, (empty.contentHeight - height) / 2 * (1 - 0.18))
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 54
            height: 54
            radius: 16
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
            border.width: 0.7
            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08)
            MaterialIcon {
                anchors.centerIn: parent
                name: empty.details.inTrash ? "delete_outline" : "select_all"
                size: 24
                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.55)
            }
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "detailsEmptyTitle"
            width: block.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: empty.details.inTrash ? empty.texts.text("detailsTrashTitle") : empty.texts.text("detailsEmptyTitle")
            font.family: Typography.family
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.colorScheme.onSurface
        }
        Item { width: 1; height: 6 }
        Text {
            width: block.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.35
            text: !empty.details.inTrash ? empty.texts.text("detailsEmptyMessage")
                  : empty.details.trashHasItems ? empty.texts.text("detailsTrashItemsMessage")
                  : empty.texts.text("detailsTrashEmptyMessage")
            font.family: Typography.family
            font.pixelSize: 12
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.62)
        }
        Item { width: 1; height: 20; visible: empty.trashActions }
        DetailsButton {
            objectName: "detailsRestoreAll"
            visible: empty.trashActions
            width: block.width
            icon: "restore"
            label: empty.texts.text("detailsRestoreAll")
            outline: Colors.withAlpha(Theme.colorScheme.onSurface, 0.2)
            onClicked: empty.details.restoreAll()
        }
        Item { width: 1; height: 10; visible: empty.trashActions }
        DetailsButton {
            objectName: "detailsWipeTrash"
            visible: empty.trashActions
            width: block.width
            icon: "delete_forever"
            label: empty.texts.text("menuWipeTrash")
            fill: Colors.withAlpha(Theme.colorScheme.error, 0.12)
            foreground: Theme.colorScheme.error
            onClicked: empty.details.wipeTrash()
        }
    }
}
