// The components below are handed to Loaders, which Qt 6.4 refuses to instantiate when they are
// bound to this file's scope, so they read the outer ids through the context on purpose: each
// line that does says "qmllint disable unqualified", and nothing else in the file is excused.
import QtQuick
import Quonta.Shell

// Below the window: the start-up status while the first-launch question is open or failed,
// onboarding on a first launch, else the routed application.
Item {
    id: root

    readonly property var controller: Shell.root
    readonly property int gate: controller ? controller.gate : AppInitializationController.Loading

    // Every shell lies inside the lifecycle's language and library sync.
    DesktopLifecycleLocalizationSync {
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            sourceComponent: {
                switch (root.gate) {
                case AppInitializationController.Onboarding:
                    return onboardingShell
                case AppInitializationController.Routed:
                    return routedApplication
                default:
                    return statusShell
                }
            }
        }
    }

    Component {
        id: statusShell
        StartupStatus {
            isError: root.gate === AppInitializationController.Failed // qmllint disable unqualified
            onRetry: root.controller.retry() // qmllint disable unqualified
        }
    }
    Component {
        id: onboardingShell
        OnboardingPage {}
    }
    Component {
        id: routedApplication
        RoutedApplication {}
    }
}
