import QtQuick
import QtQuick.Window
import Quonta.Widgets
import Quonta.Theme

// The window of this process, made hidden; the window service sets it up and shows it. The
// views are mounted into it once start-up has set the window up. The window is frameless: the
// title strip moves it (beneath the views, so their own controls there keep their clicks) and
// thin edges above everything resize it, until the pages' title bars take the move over.
Window {
    id: window

    property bool mounted: false
    readonly property bool resizable: window.visibility !== Window.Maximized && window.visibility !== Window.FullScreen
    readonly property int edge: 5

    visible: false
    color: Colors.startupBackground
    title: "Quonta"

    WindowDragArea {
        objectName: "titleStripMove"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40
    }

    Loader {
        anchors.fill: parent
        active: window.mounted
        sourceComponent: Component { AppRoot {} }
    }

    Item {
        anchors.fill: parent
        z: 1000
        visible: window.resizable

        WindowDragArea { objectName: "resizeLeft"; edges: Qt.LeftEdge; x: 0; y: window.edge; width: window.edge; height: parent.height - 2 * window.edge }
        WindowDragArea { objectName: "resizeRight"; edges: Qt.RightEdge; x: parent.width - window.edge; y: window.edge; width: window.edge; height: parent.height - 2 * window.edge }
        WindowDragArea { objectName: "resizeTop"; edges: Qt.TopEdge; x: window.edge; y: 0; width: parent.width - 2 * window.edge; height: window.edge }
        WindowDragArea { objectName: "resizeBottom"; edges: Qt.BottomEdge; x: window.edge; y: parent.height - window.edge; width: parent.width - 2 * window.edge; height: window.edge }
        WindowDragArea { edges: Qt.LeftEdge | Qt.TopEdge; x: 0; y: 0; width: window.edge; height: window.edge }
        WindowDragArea { edges: Qt.RightEdge | Qt.TopEdge; x: parent.width - window.edge; y: 0; width: window.edge; height: window.edge }
        WindowDragArea { edges: Qt.LeftEdge | Qt.BottomEdge; x: 0; y: parent.height - window.edge; width: window.edge; height: window.edge }
        WindowDragArea { edges: Qt.RightEdge | Qt.BottomEdge; x: parent.width - window.edge; y: parent.height - window.edge; width: window.edge; height: window.edge }
    }
}
