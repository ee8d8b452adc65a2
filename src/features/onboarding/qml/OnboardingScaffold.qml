pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quonta.Widgets

// The welcome page's frame: the moving background (dragging it moves the window, a double click
// maximises or restores), the page below a 40 high title band, and the window controls.
Item {
    id: scaffold

    default property alias content: page.data
    property var scheme
    readonly property alias backdrop: background

    function toggleMaximized() {
        const w = Window.window
        if (!w)
            return
        if (w.visibility === Window.Maximized)
            w.showNormal()
        else
            w.showMaximized()
    }

    // Moves the window on a press-and-drag only; the window manager ends the move on release.
    component MoveArea: WindowDragArea {}

    AnimatedOnboardingBackground {
        id: background
        anchors.fill: parent
        scheme: scaffold.scheme
        MoveArea { anchors.fill: parent }
    }

    Item {
        id: page
        anchors.fill: parent
        anchors.topMargin: 40
    }

    Item {
        id: titleBand
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40
        MoveArea {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: controls.left
        }
        WindowControls {
            id: controls
            // Drawn in onboarding's own colours, which follow the desktop's brightness rather
            // than the library theme the kit reads.
            property color onSurface: scaffold.scheme.onSurface
            anchors.right: parent.right
            anchors.top: parent.top
        }
    }
}
