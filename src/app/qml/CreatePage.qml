import QtQuick
import Quonta.Widgets
import Quonta.WorkspaceBars

// The create workspace; the boards feature fills it in below its title bar.
Item {
    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas
    }
    CreateTitleBar {
        objectName: "createTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        libraryPicker: Component { LibraryDropdownMenu {} }
    }
}
