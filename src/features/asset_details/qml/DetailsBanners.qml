import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The missing-file banner (relink, or delete the record) and the Trash banner (restore, or
// delete for good), each shown only in its state, missing first.
Column {
    id: banners

    required property AssetDetailsPanelState details
    readonly property var texts: Localization.current

    spacing: 16

    Rectangle {
        objectName: "detailsMissingBanner"
        visible: banners.details.isMissing
        width: banners.width
        height: missing.height + 32
        radius: 12
        color: Colors.withAlpha(Colors.warning, 0.1)
        border.width: 1
        border.color: Colors.withAlpha(Colors.warning, 0.5)
        Column {
            id: missing
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Row {
                spacing: 12
                Rectangle {
                    width: 32
                    height: 32
                    radius: 8
                    color: Colors.warningTile
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "warning_amber"
                        size: 20
                        color: Colors.warningStrong
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: banners.texts.text("detailsMissingTitle")
                    font.family: Typography.family
                    font.pixelSize: 14
                    font.bold: true
                    color: Colors.warningText
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                lineHeight: 1.4
                text: banners.texts.text("detailsMissingMessage")
                font.family: Typography.family
                font.pixelSize: 13
                color: Theme.colorScheme.onSurface
            }
            DetailsButton {
                objectName: "detailsRelink"
                width: parent.width
                icon: "link"
                label: banners.texts.text("detailsRelink")
                fill: Colors.warning
                foreground: Colors.white
                onClicked: banners.details.relink()
            }
            DetailsButton {
                objectName: "detailsDeleteMissing"
                width: parent.width
                icon: "delete"
                label: banners.texts.text("detailsDeleteMissing")
                fill: Colors.dangerTile
                foreground: Colors.dangerDeep
                onClicked: banners.details.deleteMissing()
            }
        }
    }

    Rectangle {
        objectName: "detailsTrashBanner"
        visible: banners.details.inTrash
        width: banners.width
        height: trash.height + 32
        radius: 12
        color: Colors.withAlpha(Theme.colorScheme.error, 0.1)
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.error, 0.5)
        Column {
            id: trash
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Row {
                spacing: 8
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "delete"
                    size: 20
                    color: Theme.colorScheme.error
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: banners.texts.text("detailsInTrashTitle")
                    font.family: Typography.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.colorScheme.error
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: banners.texts.text("detailsInTrashMessage")
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.colorScheme.onSurface
            }
            Item { width: 1; height: 8 }
            DetailsButton {
                objectName: "detailsRestore"
                width: parent.width
                icon: "restore"
                label: banners.texts.text("detailsRestore")
                fill: Theme.colorScheme.primary
                foreground: Theme.colorScheme.onPrimary
                onClicked: banners.details.restore()
            }
            DetailsButton {
                objectName: "detailsDeletePermanently"
                width: parent.width
                icon: "delete_forever"
                label: banners.texts.text("detailsDeletePermanently")
                foreground: Theme.colorScheme.error
                outline: Theme.colorScheme.error
                onClicked: banners.details.permanentlyDelete()
            }
        }
    }
}
