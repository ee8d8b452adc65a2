import QtQuick
import Quonta.Shell
import Quonta.Onboarding

// First-launch onboarding, shown by the root on a first launch and by the "/welcome" route.
// Either way its end is the root's: the first launch is recorded, the routed application opens
// on "/" (where the frame starts the new library) and a manifest left by the migrate step is
// offered for review.
Onboarding {
    id: page

    Binding {
        target: page.coordinator
        property: "handOver"
        value: Shell.root
    }
    Binding {
        target: page.coordinator
        property: "scope"
        // The scope is not a QML type yet (it has no module of its own), so qmllint cannot type it.
        value: Shell.scope // qmllint disable type
    }

    onFinished: {
        if (Shell.root)
            Shell.root.finishOnboarding()
    }
}
