// The components below are handed to Loaders, which Qt 6.4 refuses to instantiate when they are
// bound to this file's scope, so they read the outer ids through the context on purpose.
// qmllint disable unqualified
import QtQuick
import Quonta.Localization
import Quonta.Onboarding
import Quonta.Theme

// The create step: the configuration form, or a spinner while the engine makes the library.
// The form is made anew after a failure with what the user had typed and chosen.
Item {
    id: screen

    property OnboardingCoordinator coordinator
    property var scheme
    property Item backdrop: null
    readonly property alias controller: controller

    CreateLibraryController {
        id: controller
        coordinator: screen.coordinator
    }

    Column {
        anchors.centerIn: parent
        visible: controller.creating
        spacing: 24
        OnboardingSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 36
            strokeWidth: 4
            color: screen.scheme.primary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Localization.current.text("onboardingCreatingLibrary")
            color: screen.scheme.onSurface
            font.family: Typography.family
            font.pixelSize: Typography.title
            font.weight: 600
        }
    }

    Loader {
        anchors.fill: parent
        active: !controller.creating
        sourceComponent: LibraryConfigStep {
            parentFolder: controller.parentFolder
            backdrop: screen.backdrop
            errorText: controller.errorText
            suggestedName: controller.typedName !== "" ? controller.typedName
                                                       : (screen.coordinator ? screen.coordinator.suggestedLibraryName : "")
            initialThemeId: controller.chosenThemeId
            onPickFolder: controller.choosePlace()
            onBack: screen.coordinator.back()
            onCreate: (name, themeId) => controller.createLibrary(name, themeId)
        }
    }
}
