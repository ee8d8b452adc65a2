pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The create workspace's title bar, 40 px high: the library picker, then a drag region filling
// the middle with the title on one line (the open board's, else "Create"), then the window
// buttons. Dragging the middle moves the window; a double click maximises or restores it.
Item {
    id: bar

    // The library picker the window's shell provides.
    property Component libraryPicker: null
    // The open board's title; empty while the landing shows.
    property string boardTitle

    height: 40

    Loader {
        id: picker
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: bar.libraryPicker
    }

    WindowDragArea {
        objectName: "createTitleDrag"
        anchors.left: picker.right
        anchors.leftMargin: 8
        anchors.right: controls.left
        anchors.rightMargin: 8
        height: parent.height
        Text {
            objectName: "createTitle"
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            text: bar.boardTitle.length > 0 ? bar.boardTitle : Localization.current.text("createTitle")
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }
    }

    WindowControls {
        id: controls
        anchors.right: parent.right
        height: parent.height
    }
}
