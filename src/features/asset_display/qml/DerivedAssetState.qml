import QtQuick
import Quonta.AssetDisplay
import Quonta.Theme
import Quonta.Widgets

// A region or clip that cannot show through its source says why (these states exist in English
// only); a spinner while its backing loads.
Rectangle {
    id: root
    objectName: "derivedAssetState"

    property AssetDisplayViewState viewer: null
    readonly property bool loading: viewer !== null && viewer.derivedMode === AssetDisplayViewState.Resolving

    color: Theme.colorScheme.surface

    ThumbnailBusyIndicator {
        anchors.centerIn: parent
        visible: root.loading
    }
    Column {
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 32)
        spacing: 8
        visible: !root.loading
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "link_off"
            size: 48
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            objectName: "derivedAssetStateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.viewer ? root.viewer.derivedTitle : ""
            color: Theme.colorScheme.onSurface
            font.family: Typography.family
            font.pixelSize: 16
            font.bold: true
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.viewer ? root.viewer.derivedMessage : ""
            color: Theme.colorScheme.onSurfaceVariant
            font.family: Typography.family
            font.pixelSize: Typography.body
        }
    }
}
