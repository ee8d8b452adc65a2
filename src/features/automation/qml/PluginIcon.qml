import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A plug-in's picture on a square tile with corners of 22 % of its side: its PNG data URI, or
// the extension icon without one.
Rectangle {
    id: tile

    property string dataUri
    property real size: 52

    width: size
    height: size
    radius: 0.22 * size
    color: Colors.withAlpha(Theme.colorScheme.primary, 0.14)
    clip: true

    Image {
        id: picture
        anchors.fill: parent
        // Only PNG pictures carried in the package are shown.
        source: tile.dataUri.startsWith("data:image/png;base64,") ? tile.dataUri : ""
        fillMode: Image.PreserveAspectCrop
        visible: status === Image.Ready
        asynchronous: true
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: !picture.visible
        name: "extension"
        size: tile.size * 0.5
        color: Theme.colorScheme.primary
    }
}
