import QtQuick
import Quonta.Widgets
import Quonta.WorkspaceBars
import Quonta.Create

// The create workspace: its title bar over the boards' landing or the open board.
Item {
    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas
    }
    CreateTitleBar {
        id: titleBar
        objectName: "createTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        libraryPicker: Component { LibraryDropdownMenu {} }
        boardTitle: createView.boardTitle
    }
    CreatePageView {
        id: createView
        objectName: "createPageView"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
