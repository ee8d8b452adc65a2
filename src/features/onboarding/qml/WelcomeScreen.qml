// The components below are handed to Loaders, which Qt 6.4 refuses to instantiate when they are
// bound to this file's scope, so they read the outer ids through the context on purpose.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls.Basic

// The first thing a new user sees: the living vault beside (or above) the greeting card. At
// 900 wide and more they sit side by side; narrower, one above the other. A window too short
// for them scrolls.
OnboardingScaffold {
    id: screen

    signal createLibrary()
    signal openLibrary()
    signal migrate()

    readonly property bool wide: width >= 900

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, arrangement.height + 64 + 48)
        boundsBehavior: Flickable.StopAtBounds
        // Only a window too short for the page scrolls; otherwise drags reach the background.
        interactive: contentHeight > height
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Loader {
            id: arrangement
            // A new arrangement is a new card, so the entrance plays again.
            sourceComponent: screen.wide ? wideArrangement : narrowArrangement
            width: Math.min(1180, scroller.width - 96)
            x: (scroller.width - width) / 2
            y: Math.max(64, (scroller.height - height) / 2)
        }
    }

    Component {
        id: wideArrangement
        Item {
            width: arrangement.width
            height: Math.max(hero.height, welcome.height)
            OnboardingLivingVaultHero {
                id: hero
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56 - 400
                sizeClass: OnboardingLivingVaultHero.SizeClass.Expanded
                requestedHeight: 470
                scheme: screen.scheme
            }
            WelcomeContent {
                id: welcome
                objectName: "welcomeContent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 400
                scheme: screen.scheme
                blurSource: screen.backdrop
                onCreateLibrary: screen.createLibrary()
                onOpenLibrary: screen.openLibrary()
                onMigrate: screen.migrate()
            }
        }
    }
    Component {
        id: narrowArrangement
        Column {
            width: arrangement.width
            spacing: 36
            OnboardingLivingVaultHero {
                width: parent.width
                sizeClass: OnboardingLivingVaultHero.SizeClass.Regular
                requestedHeight: 320
                scheme: screen.scheme
            }
            WelcomeContent {
                objectName: "welcomeContent"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(420, parent.width)
                scheme: screen.scheme
                blurSource: screen.backdrop
                onCreateLibrary: screen.createLibrary()
                onOpenLibrary: screen.openLibrary()
                onMigrate: screen.migrate()
            }
        }
    }
}
