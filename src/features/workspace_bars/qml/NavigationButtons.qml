pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.WorkspaceBars

// Back to grid (only over a detail view or the asset graph), Back and Forward, from the window's
// navigation history. A disabled button is dimmed, is not highlighted and ignores taps; its
// tooltip still shows.
Row {
    id: root

    property AppScope scope: null
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface

    height: 26

    NavigationButtonsState {
        id: navigation
        scope: root.scope
    }

    component NavigationButton: QuontaTooltip {
        id: button
        property string icon
        property bool active: true
        readonly property bool hovered: hover.hovered
        signal activated()
        preferBelow: true
        width: 26
        height: 26
        Rectangle {
            objectName: button.objectName + "Face"
            x: 1
            y: 1
            width: 24
            height: 24
            radius: 3
            color: button.active && hover.hovered ? Colors.withAlpha(root.ink, 0.10) : "transparent"
            MaterialIcon {
                anchors.centerIn: parent
                name: button.icon
                size: 14
                color: button.active ? root.ink : Colors.withAlpha(root.ink, 0.38)
            }
        }
        HoverHandler { id: hover }
        TapHandler {
            onTapped: {
                if (button.active)
                    button.activated()
            }
        }
    }

    NavigationButton {
        objectName: "backToGridButton"
        visible: navigation.showsBackToGrid
        icon: "grid_view"
        message: root.texts.text("navigationBackToGrid")
        onActivated: navigation.backToGrid()
    }
    NavigationButton {
        objectName: "backButton"
        icon: "arrow_back"
        active: navigation.canGoBack
        message: root.texts.text("navigationBack")
        onActivated: navigation.back()
    }
    NavigationButton {
        objectName: "forwardButton"
        icon: "arrow_forward"
        active: navigation.canGoForward
        message: root.texts.text("navigationForward")
        onActivated: navigation.forward()
    }
}
