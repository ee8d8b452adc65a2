import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The band above an asset's menu rows: its picture, its file name and a badge with its type and
// size.
Item {
    id: header
    property var asset: null
    implicitHeight: visible ? 64 : 0
    height: implicitHeight

    Rectangle {
        id: box
        x: 12
        y: 4
        width: 40
        height: 40
        radius: 8
        clip: true
        color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.08)
        MaterialIcon {
            anchors.centerIn: parent
            visible: picture.status !== Image.Ready
            name: "image"
            size: 20
            color: Theme.current.secondaryTextColor
        }
        Image {
            id: picture
            anchors.fill: parent
            source: header.asset && header.asset.thumbnailPath ? header.asset.thumbnailPath : ""
            sourceSize: Qt.size(80, 80) // qmllint disable type
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: false
        }
    }
    Column {
        anchors.left: box.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 4
        spacing: 4
        Text {
            objectName: "contextMenuHeaderName"
            width: parent.width
            text: header.asset ? header.asset.name : ""
            elide: Text.ElideRight
            color: Theme.current.primaryTextColor
            font.family: Typography.family
            font.pixelSize: 13
            font.weight: 600
        }
        Rectangle {
            width: badgeText.implicitWidth + 12
            height: 18
            radius: 4
            color: Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.16)
            Text {
                id: badgeText
                objectName: "contextMenuHeaderBadge"
                anchors.centerIn: parent
                text: header.asset ? header.asset.badge : ""
                color: Theme.colorScheme.primary
                font.family: Typography.family
                font.pixelSize: 10
                font.weight: 700
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        x: 12
        width: parent.width - 24
        height: 1
        color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g, Theme.colorScheme.onSurface.b, 0.12)
    }
}
