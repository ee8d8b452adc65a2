import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// Sheen from the top-left, shade from the bottom-right and thin light and dark edges: the
// depth of a glass panel.
Item {
    id: root

    property int surface: 0 // QuontaGlassContainer.Sidebar, Canvas or Details

    readonly property bool dark: Theme.colorScheme.isDark
    readonly property real sheen: (dark ? [0.034, 0.05, 0.04] : [0.11, 0.14, 0.12])[surface]
    readonly property real shade: (dark ? [0.05, 0.075, 0.06] : [0.045, 0.055, 0.05])[surface]
    readonly property real lightEdge: (dark ? [0.07, 0.085, 0.075] : [0.2, 0.24, 0.22])[surface]
    readonly property real darkEdge: (dark ? [0.16, 0.2, 0.18] : [0.08, 0.1, 0.09])[surface]
    readonly property real edge: 0.6

    GradientFill {
        anchors.fill: parent
        gradient: LinearGradient {
            x1: 0; y1: 0
            x2: root.width / 2; y2: root.height / 2
            GradientStop { position: 0; color: Colors.light(root.sheen) }
            GradientStop { position: 0.72; color: Colors.light(0) }
        }
    }
    GradientFill {
        anchors.fill: parent
        gradient: LinearGradient {
            x1: root.width; y1: root.height
            x2: root.width / 2; y2: root.height / 2
            GradientStop { position: 0; color: Colors.shade(root.shade) }
            GradientStop { position: 0.68; color: Colors.shade(0) }
        }
    }
    Rectangle { x: 0; y: 0; width: parent.width; height: root.edge; color: Colors.light(root.lightEdge) }
    Rectangle { x: 0; y: 0; width: root.edge; height: parent.height; color: Colors.light(0.78 * root.lightEdge) }
    Rectangle { x: parent.width - root.edge; y: 0; width: root.edge; height: parent.height; color: Colors.shade(root.darkEdge) }
    Rectangle { x: 0; y: parent.height - root.edge; width: parent.width; height: root.edge; color: Colors.shade(root.darkEdge) }
}
