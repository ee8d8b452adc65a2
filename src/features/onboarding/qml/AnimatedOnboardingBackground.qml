pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import QtQuick.Window
import Quonta.Theme
import Quonta.Widgets

// Two soft glows drifting slowly over a lightly tinted surface, there and back once over 36 s,
// then still. Without animations it holds the picture of t = 0.36. The drift repaints the whole
// window on every frame (a software rasteriser, OpenGL's included, spends several cores on it),
// so it plays once instead of for ever, and only while the window is shown and active and the
// scene graph draws on the graphics card; otherwise the glows hold still where they are: an idle
// welcome screen costs nothing.
Item {
    id: root

    property var scheme
    readonly property bool dark: scheme.isDark
    readonly property bool animate: !QuontaMotion.animationsDisabled
    readonly property bool drifting: animate && Window.active && visible && GraphicsInfo.api !== GraphicsInfo.Software
                                     && !QuontaMotion.drawsInSoftware
    property real t: animate ? 0 : 0.36
    readonly property real s: Math.sin(2 * Math.PI * t)
    readonly property color base: Qt.tint(scheme.surface, alpha(scheme.primary, dark ? 0.035 : 0.025))

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    onAnimateChanged: {
        if (!animate)
            t = 0.36
    }

    SequentialAnimation {
        id: drift
        objectName: "backgroundDrift"
        running: root.animate
        paused: running && !root.drifting
        loops: 1
        NumberAnimation { target: root; property: "t"; from: 0; to: 1; duration: 18000 }
        NumberAnimation { target: root; property: "t"; from: 1; to: 0; duration: 18000 }
    }

    Rectangle {
        anchors.fill: parent
        color: root.base
    }

    component AmbientOrb: GradientFill {
        id: orb
        property real alignX
        property real alignY
        property color orbColor
        property real strength
        property real widthFactor
        property real heightFactor
        readonly property real radius: Math.min(width, height) / 2
        width: root.width * widthFactor
        height: root.height * heightFactor
        // The point at the alignment inside the orb lies on the same point of the area.
        x: (root.width - width) / 2 * (1 + alignX)
        y: (root.height - height) / 2 * (1 + alignY)
        gradient: RadialGradient {
            centerX: orb.width / 2
            centerY: orb.height / 2
            centerRadius: orb.radius
            focalX: centerX
            focalY: centerY
            GradientStop { position: 0; color: root.alpha(orb.orbColor, orb.strength) }
            GradientStop { position: 0.42; color: root.alpha(orb.orbColor, orb.strength * 0.35) }
            GradientStop { position: 1; color: root.alpha(orb.orbColor, 0) }
        }
    }

    AmbientOrb {
        objectName: "orbA"
        alignX: 0.08 * root.s - 0.82
        alignY: 0.08 * root.t - 0.58
        orbColor: root.scheme.primary
        strength: root.dark ? 0.18 : 0.10
        widthFactor: 0.76
        heightFactor: 1.12
    }
    AmbientOrb {
        objectName: "orbB"
        alignX: 0.92 - 0.1 * root.t
        alignY: 0.72 - 0.06 * root.s
        orbColor: root.scheme.tertiary
        strength: root.dark ? 0.12 : 0.075
        widthFactor: 0.68
        heightFactor: 0.96
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: root.alpha(root.scheme.surface, root.dark ? 0.04 : 0.02) }
            GradientStop { position: 0.5; color: root.alpha(root.base, 0.2) }
            GradientStop { position: 1; color: root.alpha(root.scheme.surface, root.dark ? 0.42 : 0.25) }
        }
    }
}
