import QtQuick
import Quonta.Localization

// Where the library was expected; the recovery actions (locate, forget) come with the
// recovery screen itself.
Rectangle {
    id: screen

    property string libraryPath
    readonly property var texts: Localization.current

    color: "#1E1E1E"

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(500, screen.width - 64)
        height: card.implicitHeight + 64
        radius: 16
        color: "#2D2D2D"

        Column {
            id: card
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 0
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.texts.text("libraryNotFoundTitle")
                color: "white"
                font.family: "Inter"
                font.pixelSize: 24
                font.bold: true
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.texts.text("libraryNotFoundLocation")
                color: "#9E9E9E"
                font.family: "Inter"
                font.pixelSize: 14
            }
            Item { width: 1; height: 8 }
            Rectangle {
                width: parent.width
                height: pathText.implicitHeight + 24
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.26)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.12)
                Text {
                    id: pathText
                    anchors.fill: parent
                    anchors.margins: 12
                    text: screen.libraryPath
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.family: "monospace"
                    font.pixelSize: 13
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                }
            }
        }
    }
}
