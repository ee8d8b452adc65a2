pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme

// Minimise, maximise/restore and close for the frameless window, at the right end of a title bar.
// Closing goes through the window's close request, where the window service applies its policy.
Row {
    id: root

    readonly property color onSurface: Theme.colorScheme.onSurface

    function toggleMaximized() {
        const w = Window.window
        if (!w)
            return
        if (w.visibility === Window.Maximized)
            w.showNormal()
        else
            w.showMaximized()
    }

    component WindowButton: Rectangle {
        id: button
        property bool isClose: false
        property var action: null
        default property alias glyph: glyphHolder.data
        readonly property bool hovered: hover.hovered
        readonly property color iconColor: isClose && hovered ? Colors.white
            : Qt.rgba(root.onSurface.r, root.onSurface.g, root.onSurface.b, hovered ? 1.0 : 0.86)
        width: 46
        height: 40
        color: !hovered ? Qt.rgba(root.onSurface.r, root.onSurface.g, root.onSurface.b, 0.035)
            : isClose ? Colors.windowClose : Qt.rgba(root.onSurface.r, root.onSurface.g, root.onSurface.b, 0.12)
        Item {
            id: glyphHolder
            width: 16
            height: 16
            anchors.centerIn: parent
        }
        HoverHandler { id: hover }
        TapHandler {
            onTapped: {
                const action = button.action
                if (action)
                    action()
            }
        }
    }

    WindowButton {
        id: minimiseButton
        objectName: "minimiseButton"
        action: () => { if (root.Window.window) root.Window.window.showMinimized() }
        Rectangle { width: 10; height: 1.5; radius: 0.75; anchors.centerIn: parent; color: minimiseButton.iconColor }
    }
    WindowButton {
        id: maximiseButton
        objectName: "maximiseButton"
        action: () => root.toggleMaximized()
        Rectangle {
            width: 10; height: 10; radius: 1.5; anchors.centerIn: parent
            color: "transparent"; border.width: 1.5; border.color: maximiseButton.iconColor
        }
    }
    WindowButton {
        id: closeButton
        objectName: "closeButton"
        isClose: true
        action: () => { if (root.Window.window) root.Window.window.close() }
        Repeater {
            model: [45, -45]
            Rectangle {
                required property var modelData
                width: 12; height: 1.5; radius: 0.75; anchors.centerIn: parent
                rotation: modelData
                color: closeButton.iconColor
            }
        }
    }
}
