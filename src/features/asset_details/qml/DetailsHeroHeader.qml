import QtQuick
import QtQuick.Shapes
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// The asset's picture over a blurred, accent-tinted copy of itself, 380 px high.
Item {
    id: hero

    required property AssetDetailsPanelState details
    readonly property bool dark: Theme.isDark
    readonly property color surface: Theme.colorScheme.surface
    readonly property color accent: hero.details.legibleAccent(hero.details.accent.valid ? hero.details.accent : Theme.colorScheme.primary, hero.dark)

    height: 380
    clip: true

    Rectangle { anchors.fill: parent; color: hero.surface }

    // The backdrop: a decode a few pixels wide, enlarged with smoothing. Its interpolation is as
    // soft as a wide blur and costs nothing per selection, where a blur pass over the whole
    // header was redrawn for every asset shown (on the software renderer above all).
    Item {
        anchors.fill: parent
        scale: 1.5
        AssetThumbnail {
            id: backdrop
            objectName: "detailsHeroBackdrop"
            anchors.fill: parent
            previewSize: "small"
            allowOriginal: true
            cacheWidth: 12
            cacheHeight: 12
            smooth: true
            Component.onCompleted: hero.details.showPicture(backdrop.sources)
        }
    }

    Shape {
        id: glow
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.width / 2
                centerY: glow.height * 0.45
                focalX: centerX
                focalY: centerY
                centerRadius: 1.2 * Math.max(glow.width, glow.height) / 2
                focalRadius: 0
                GradientStop { position: 0.0; color: Colors.withAlpha(hero.accent, hero.dark ? 0.4 : 0.28) }
                GradientStop { position: 0.5; color: Colors.withAlpha(hero.accent, hero.dark ? 0.15 : 0.08) }
                GradientStop { position: 1.0; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Rectangle { anchors.fill: parent; color: hero.dark ? Colors.shade(0.25) : Colors.withAlpha(hero.surface, 0.45) }
    Rectangle {
        width: parent.width
        height: 80
        gradient: Gradient {
            GradientStop { position: 0; color: hero.dark ? Colors.shade(0.4) : Colors.withAlpha(hero.surface, 0.5) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    // The framed picture in its own proportions.
    Item {
        id: frame
        objectName: "detailsHeroPicture"
        width: Math.min(hero.details.heroWidth, hero.width - 24)
        height: hero.details.heroHeight * width / Math.max(1, hero.details.heroWidth)
        x: (hero.width - width) / 2
        y: (hero.height - height) / 2 * 0.95
        BoxShadow {
            anchors.fill: parent
            radius: 12
            blur: 24
            spread: -2
            offsetY: 10
            color: Colors.shade(hero.dark ? 0.55 : 0.16)
        }
        AssetThumbnail {
            id: picture
            anchors.fill: parent
            previewSize: "large"
            allowOriginal: true
            fillMode: Image.PreserveAspectFit
            borderRadius: 12
            Component.onCompleted: hero.details.showPicture(picture.sources)
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 90
        gradient: Gradient {
            GradientStop { position: 0; color: Colors.withAlpha(hero.surface, 0) }
            GradientStop { position: 0.5; color: Colors.withAlpha(hero.surface, 0.75) }
            GradientStop { position: 1; color: hero.surface }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.3; color: Colors.withAlpha(hero.accent, 0.4) }
            GradientStop { position: 0.5; color: Colors.withAlpha(hero.accent, 0.85) }
            GradientStop { position: 0.7; color: Colors.withAlpha(hero.accent, 0.4) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
