import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// Whether the loaded selected assets are all managed, all referenced or some of each.
Rectangle {
    id: badge

    required property BatchPanelState batch
    readonly property var texts: Localization.current
    readonly property color ink: Colors.withAlpha(Theme.colorScheme.onSurface, 0.58)

    objectName: "batchStorageBadge"
    width: content.width + 14
    height: 20
    radius: 10
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
    border.width: 0.7
    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: badge.batch.storage === "managed" ? "inventory_2" : badge.batch.storage === "referenced" ? "link" : "layers"
            outlined: badge.batch.storage === "mixed"
            size: 12
            color: badge.ink
        }
        Text {
            objectName: "batchStorageText"
            anchors.verticalCenter: parent.verticalCenter
            text: badge.batch.storage === "managed" ? badge.texts.text("batchStorageManaged")
                  : badge.batch.storage === "referenced" ? badge.texts.text("batchStorageReferenced")
                  : badge.texts.text("batchSelectionMixedStorage")
            color: badge.ink
            font.family: Typography.family
            font.pixelSize: 9
            font.bold: true
            font.letterSpacing: 0.6
        }
    }
}
