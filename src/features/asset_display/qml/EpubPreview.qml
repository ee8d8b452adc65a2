pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quonta.AssetDisplay
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A book: its cover (the largest cached preview, made when missing) or a book icon, its file
// name and a button that opens it in the system's reader.
Item {
    id: root
    objectName: "epubPreview"

    property AssetDisplayViewState viewer: null

    Column {
        anchors.centerIn: parent
        spacing: 18
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: cover.visible ? cover.paintedWidth : 160
            height: cover.visible ? cover.paintedHeight : 160
            Image {
                id: cover
                width: 300
                height: 400
                anchors.centerIn: parent
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                visible: status === Image.Ready
                source: root.viewer && root.viewer.previewPath !== "" ? root.viewer.pictureUrl(root.viewer.previewPath) : ""
                // Qt 6.4's qmllint types Qt.size() as a QSizeF; sourceSize takes it at run time.
                sourceSize: Qt.size(600, 800) // qmllint disable type
                layer.enabled: visible
                layer.effect: Effects.DropShadow {
                    radius: 16
                    samples: 33
                    color: Colors.shade(0.5)
                    verticalOffset: 6
                }
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: !cover.visible
                name: "menu_book"
                size: 140
                color: Colors.light(0.24)
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.viewer ? root.viewer.fileName : ""
            color: Theme.current.primaryTextColor
            font.family: Typography.family
            font.pixelSize: Typography.title
            font.bold: true
        }
        QuontaButton {
            objectName: "openInReaderButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.viewer !== null && !root.viewer.encrypted
            label: Localization.current.text("displayOpenInReader")
            action: () => root.viewer.openInSystem()
        }
    }
}
