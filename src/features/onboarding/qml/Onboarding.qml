// The components below are handed to Loaders, which Qt 6.4 refuses to instantiate when they are
// bound to this file's scope, so they read the outer ids through the context on purpose.
// qmllint disable unqualified
import QtQuick
import Quonta.Localization
import Quonta.Routing
import Quonta.Theme
import Quonta.Widgets
import Quonta.Onboarding

// First-launch onboarding, full window: the welcome screen always at the bottom, and each other
// step over it in a layer that blurs and dims it. Steps cross-fade; the welcome screen takes no
// input while another step is shown. finished() once a library is open and the completion card
// has been seen.
Item {
    id: root

    readonly property alias coordinator: steps
    readonly property var scheme: palette.scheme
    property var currentLayer: null // the shown step layer (an item of stepLayer)
    signal finished()

    OnboardingCoordinator {
        id: steps
        onFinished: root.finished()
        onStepChanged: root.showStep(steps.step)
    }
    OnboardingPalette {
        id: palette
        seed: Theme.current.accentColor
        dark: PlatformAppearance.dark
    }

    readonly property int enterMs: QuontaMotion.durationOf(350)
    readonly property int exitMs: QuontaMotion.durationOf(QuontaMotion.exit(350))

    function showStep(step) {
        const previous = currentLayer
        if (previous) {
            previous.leave(exitMs)
            currentLayer = null
        }
        if (step === OnboardingStep.Welcome)
            return
        currentLayer = stepLayer.createObject(layers, { step: step })
        currentLayer.enter(enterMs)
    }

    Item {
        id: welcomeLayer
        anchors.fill: parent
        WelcomeScreen {
            id: welcome
            objectName: "welcomeScreen"
            anchors.fill: parent
            scheme: root.scheme
            enabled: steps.step === OnboardingStep.Welcome
            onCreateLibrary: steps.createLibrary()
            onOpenLibrary: steps.openLibrary()
            onMigrate: steps.migrate()
        }
    }

    Item {
        id: layers
        anchors.fill: parent
    }

    Component {
        id: stepLayer
        Item {
            id: layer
            property int step: OnboardingStep.Welcome
            objectName: "stepLayer"
            anchors.fill: parent
            opacity: 0

            function enter(ms) {
                fade.stop()
                fade.to = 1
                fade.duration = ms
                fade.start()
            }
            function leave(ms) {
                enabled = false
                fade.stop()
                fade.to = 0
                fade.duration = ms
                fade.finished.connect(() => layer.destroy())
                fade.start()
            }

            NumberAnimation {
                id: fade
                target: layer
                property: "opacity"
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1, 1]
            }

            BackdropBlur {
                anchors.fill: parent
                source: welcomeLayer
                sigma: 9
            }
            // Where the scene graph cannot blur, a veil of the surface keeps the welcome screen
            // from competing with the step.
            Rectangle {
                anchors.fill: parent
                visible: GraphicsInfo.api === GraphicsInfo.Software
                color: Qt.rgba(root.scheme.surface.r, root.scheme.surface.g, root.scheme.surface.b, 0.72)
            }
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(root.scheme.scrim.r, root.scheme.scrim.g, root.scheme.scrim.b, 0.24)
            }
            // Nothing below the layer reacts while it is shown.
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.AllButtons
                onWheel: (wheel) => wheel.accepted = true
            }
            Loader {
                id: screenLoader
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.topMargin: 52
                anchors.rightMargin: 32
                anchors.bottomMargin: 32
                sourceComponent: layer.step === OnboardingStep.Create ? createScreen
                    : layer.step === OnboardingStep.Open ? openScreen
                    : layer.step === OnboardingStep.Migrate ? migrateScreen
                    : completionScreen
            }
        }
    }

    Component {
        id: createScreen
        CreateLibraryScreen { objectName: "createScreen"; coordinator: steps; scheme: root.scheme; backdrop: welcomeLayer }
    }
    Component {
        id: openScreen
        OpenLibraryScreen { objectName: "openScreen"; coordinator: steps; scheme: root.scheme; backdrop: welcomeLayer }
    }
    Component {
        id: migrateScreen
        MigrateLibraryScreen {
            objectName: "migrateScreen"
            coordinator: steps
            scheme: root.scheme
            backdrop: welcomeLayer
            onFailed: (message) => toast.show(message)
        }
    }
    Component {
        id: completionScreen
        Item {
            objectName: "completionScreen"
            OnboardingProgressCard {
                anchors.centerIn: parent
                scheme: root.scheme
                blurSource: welcomeLayer
                text: Localization.current.text("onboardingInitializingLibrary")
            }
        }
    }

    OnboardingToast {
        id: toast
        scheme: root.scheme
        z: 50
    }

    // Dialogs need a layer above the page; the routed application brings its own.
    Item {
        id: dialogOverlay
        anchors.fill: parent
        z: 100
    }

    Component.onCompleted: {
        if (!AppRouter.rootOverlay)
            AppRouter.rootOverlay = dialogOverlay
    }
    Component.onDestruction: {
        if (AppRouter.rootOverlay === dialogOverlay)
            AppRouter.rootOverlay = null
    }
}
