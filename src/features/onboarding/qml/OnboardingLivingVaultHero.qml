pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quonta.Theme
import Quonta.Widgets

// The living vault: five sample pictures rise and fan out into a small collection once, then
// lean a little towards the pointer. Without animations every card is in place at once and the
// pointer is ignored.
Item {
    id: hero

    enum SizeClass { Compact, Regular, Expanded }

    property int sizeClass: OnboardingLivingVaultHero.SizeClass.Regular
    property real requestedHeight: 340
    property real textScale: 1
    property var scheme

    readonly property bool animate: !QuontaMotion.animationsDisabled
    readonly property real baseHeight: sizeClass === OnboardingLivingVaultHero.SizeClass.Compact ? 270
        : sizeClass === OnboardingLivingVaultHero.SizeClass.Expanded ? 470 : 340
    // Large text needs room elsewhere, so the hero gives some back.
    readonly property real textFactor: textScale <= 1.3 ? 1 : Math.max(0.72, 1 - (textScale - 1.3) * 0.12)
    readonly property bool dark: scheme.isDark
    property real t: animate ? 0 : 1
    property real targetX: 0
    property real targetY: 0
    property real leanX: targetX
    property real leanY: targetY

    objectName: "onboarding-living-vault-hero"
    implicitHeight: Math.min(requestedHeight, baseHeight * textFactor)
    height: implicitHeight
    Accessible.ignored: true

    Behavior on leanX { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    Behavior on leanY { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

    function staggered(time, start, end) {
        const x = Math.max(0, Math.min(1, (time - start) / (end - start)))
        return 1 - Math.pow(1 - x, 3)
    }

    NumberAnimation on t {
        id: entrance
        from: 0
        to: 1
        duration: 1250
        running: hero.animate
    }
    onAnimateChanged: {
        if (!animate) {
            entrance.stop()
            t = 1
            targetX = 0
            targetY = 0
        }
    }

    HoverHandler {
        enabled: hero.animate
        onPointChanged: {
            if (!hovered || hero.width <= 0 || hero.height <= 0)
                return
            hero.targetX = (point.position.x / hero.width - 0.5) * 10
            hero.targetY = (point.position.y / hero.height - 0.5) * 7
        }
        onHoveredChanged: {
            if (!hovered) {
                hero.targetX = 0
                hero.targetY = 0
            }
        }
    }

    Item {
        id: stack
        width: hero.width
        height: hero.height
        x: hero.leanX
        y: hero.leanY
        rotation: hero.leanX * 0.0007 * 180 / Math.PI

        // The soft shadow the collection stands on.
        Item {
            id: ground
            readonly property real p: hero.staggered(hero.t, 0.08, 0.72)
            x: hero.width * 0.13
            width: hero.width * 0.74
            height: hero.height * 0.16
            y: hero.height * (1 - 0.025 - 0.16)
            transform: Scale {
                origin.x: ground.width / 2
                origin.y: ground.height / 2
                xScale: 0.68 + 0.32 * ground.p
                yScale: 0.72 + 0.28 * ground.p
            }
            GradientFill {
                anchors.fill: parent
                radius: 999
                gradient: RadialGradient {
                    centerX: ground.width / 2
                    centerY: ground.height / 2
                    centerRadius: Math.min(ground.width, ground.height) / 2
                    focalX: centerX
                    focalY: centerY
                    GradientStop { position: 0; color: Qt.rgba(hero.scheme.shadow.r, hero.scheme.shadow.g, hero.scheme.shadow.b, (hero.dark ? 0.28 : 0.15) * ground.p) }
                    GradientStop { position: 0.48; color: Qt.rgba(hero.scheme.primary.r, hero.scheme.primary.g, hero.scheme.primary.b, (hero.dark ? 0.10 : 0.07) * ground.p) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }

        Repeater {
            model: [
                { key: "onboarding-collection-left", picture: "warrior_mono", w: 0.34, h: 0.65, start: 0.15, end: 0.68, turn: -0.12, dx: -0.25, dy: 0.05, focal: false, depth: 0.72 },
                { key: "onboarding-collection-right", picture: "tropical_coast", w: 0.34, h: 0.65, start: 0.22, end: 0.75, turn: 0.12, dx: 0.25, dy: 0.05, focal: false, depth: 0.72 },
                { key: "onboarding-collection-back-left", picture: "landscape_color", w: 0.30, h: 0.56, start: 0.02, end: 0.54, turn: -0.20, dx: -0.34, dy: 0.10, focal: false, depth: 0.46 },
                { key: "onboarding-collection-back-right", picture: "coffee_farmer", w: 0.30, h: 0.56, start: 0.08, end: 0.61, turn: 0.20, dx: 0.34, dy: 0.10, focal: false, depth: 0.46 },
                { key: "onboarding-collection-center", picture: "portrait_ink", w: 0.43, h: 0.82, start: 0.30, end: 0.92, turn: 0, dx: 0, dy: 0, focal: true, depth: 1.0 }
            ]
            LivingVaultCard {
                required property var modelData
                objectName: modelData.key
                scheme: hero.scheme
                picture: "qrc:/Quonta/Onboarding/assets/living_vault/" + modelData.picture + ".png"
                stackWidth: hero.width
                stackHeight: hero.height
                cardWidth: modelData.w * hero.width
                cardHeight: modelData.h * hero.height
                progress: hero.staggered(hero.t, modelData.start, modelData.end)
                turn: modelData.turn
                offsetX: modelData.dx * hero.width
                offsetY: modelData.dy * hero.height
                focal: modelData.focal
                depth: modelData.depth
            }
        }
    }
}
