import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The invitation on an empty board: a 420 px column with the board icon, a title, a line on
// what a board is and Add Assets.
Column {
    id: empty

    property bool canAddAssets: true
    signal addAssets()

    readonly property var texts: Localization.current

    width: 420
    spacing: 12

    MaterialIcon {
        name: "dashboard_customize"
        size: 36
        color: Theme.colorScheme.primary
    }
    Text {
        width: parent.width
        text: empty.texts.text("boardEmptyTitle")
        font.family: Typography.family
        font.pixelSize: Typography.headlineSmall
        font.weight: 600
        color: Theme.colorScheme.onSurface
    }
    Text {
        width: parent.width
        text: empty.texts.text("boardEmptyText")
        wrapMode: Text.WordWrap
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: Theme.colorScheme.onSurfaceVariant
    }
    QuontaButton {
        objectName: "boardEmptyAddAssets"
        visible: empty.canAddAssets
        icon: "add"
        label: empty.texts.text("boardAddAssets")
        action: () => empty.addAssets()
    }
}
