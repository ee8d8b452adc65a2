pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetDisplay
import Quonta.Theme
import Quonta.Widgets

// The tile of a kind without a preview: the stored thumbnail faint behind, a document icon,
// the file's extension and its name. A double click opens the file in the system (not text,
// nor an encrypted original).
Item {
    id: root
    objectName: "fileTypePreview"

    property AssetDisplayViewState viewer: null

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        opacity: 0.15
        asynchronous: true
        cache: false
        source: root.viewer && root.viewer.storedThumbnail !== "" ? root.viewer.pictureUrl(root.viewer.storedThumbnail) : ""
        // Qt 6.4's qmllint types Qt.size() as a QSizeF; sourceSize takes it at run time.
        sourceSize: Qt.size(512, 512) // qmllint disable type
    }
    Column {
        anchors.centerIn: parent
        scale: 0.8
        spacing: 10
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "description"
            size: 120
            color: Colors.light(0.4)
        }
        Text {
            objectName: "fileTypeLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.viewer ? root.viewer.typeLabel : ""
            color: Colors.light(0.45)
            font.family: Typography.family
            font.pixelSize: Typography.display
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            width: Math.min(implicitWidth, root.width * 0.8)
            elide: Text.ElideMiddle
            text: root.viewer ? root.viewer.fileName : ""
            color: Theme.current.primaryTextColor
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
        }
    }
    TapHandler {
        onDoubleTapped: if (root.viewer && root.viewer.tileOpensOnDoubleTap) root.viewer.openInSystem()
    }
}
