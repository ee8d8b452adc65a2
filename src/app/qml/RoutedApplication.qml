import QtQuick
import Quonta.Routing
import Quonta.Widgets

// The routed application: the page of the router's location, workspace pages inside the frame
// and the recovery and onboarding pages on their own, with the root overlay above them for
// toasts and dialogs.
Item {
    id: root

    Item {
        id: content
        anchors.fill: parent

        Loader {
            anchors.fill: parent
            active: AppRouter.inShell
            sourceComponent: Component {
                StaticApp {}
            }
        }
        Loader {
            anchors.fill: parent
            active: !AppRouter.inShell
            sourceComponent: AppRouter.page === "LibraryMissingScreen" ? libraryMissing : onboarding
        }
    }

    Item {
        id: overlay
        anchors.fill: parent
        z: 100
    }

    Component {
        id: libraryMissing
        LibraryMissingScreen {
            libraryPath: AppRouter.libraryMissingPath()
        }
    }
    Component {
        id: onboarding
        OnboardingPage {}
    }

    Component.onCompleted: {
        GlassBackdrop.content = content
        AppRouter.rootOverlay = overlay
    }
    Component.onDestruction: {
        if (AppRouter.rootOverlay === overlay)
            AppRouter.rootOverlay = null
        if (GlassBackdrop.content === content)
            GlassBackdrop.content = null
    }
}
