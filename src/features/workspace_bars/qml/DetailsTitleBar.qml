pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.WorkspaceBars

// The frosted strip over the top of the details panel. It grows opaque as the details content
// scrolls (invisible at the top) and tints its gradient with the selected asset's dominant
// colour. It never takes the pointer: every click reaches the panel below.
Item {
    id: strip

    property AppScope scope: null
    // What the strip blurs: the details content behind it, when the panel hands it over.
    property Item blurSource: null

    readonly property real amount: stripState.opacity
    readonly property color accent: stripState.hasAccent ? stripState.accent : Theme.colorScheme.primary
    readonly property color surface: Theme.colorScheme.surface
    readonly property color ink: Theme.colorScheme.onSurface

    height: 40
    enabled: false

    DetailsTitleBarState {
        id: stripState
        scope: strip.scope
    }

    BackdropBlur {
        anchors.fill: parent
        source: strip.blurSource
        sigma: 18 * strip.amount
    }

    Rectangle {
        objectName: "detailsTitleBarBox"
        anchors.fill: parent
        color: Colors.withAlpha(strip.surface, 0.84 * strip.amount)
        Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(120); easing.type: Easing.OutCubic } }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Colors.withAlpha(strip.accent, 0.03 * strip.amount) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 0.5
            color: Colors.withAlpha(strip.ink, 0.16 * strip.amount)
        }
    }
}
