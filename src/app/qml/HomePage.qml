import QtQuick
import Quonta.Shell
import Quonta.Theme
import Quonta.Widgets

// The workspace page; the workspace shell fills it in. Until then it names the open library,
// with the library picker and the window buttons at the right end of its title bar.
Item {
    id: page

    readonly property string libraryPath: Shell.scope ? Shell.scope.libraryPath : ""

    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas

        Column {
            anchors.centerIn: parent
            spacing: 16
            QuontaLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 68
                padding: 9
                radius: 19
                background: Colors.darkTile
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.libraryPath.length > 0 ? Shell.displayName(page.libraryPath) : ""
                color: Theme.current.primaryTextColor
                font.family: Typography.family
                font.pixelSize: Typography.headline
                font.weight: 600
            }
        }
    }

    Row {
        objectName: "titleBarEnd"
        anchors.top: parent.top
        anchors.right: parent.right
        height: 40
        spacing: 8
        LibraryDropdownMenu {
            anchors.verticalCenter: parent.verticalCenter
        }
        WindowControls {}
    }
}
