pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The greeting card: the logo, the welcome and the three ways in. Its sections come in one
// after another over 1200 ms, each rising 18 px as it fades in.
GlassModalContainer {
    id: card

    property var scheme
    signal createLibrary()
    signal openLibrary()
    signal migrate()

    readonly property var texts: Localization.current
    property real t: QuontaMotion.animationsDisabled ? 1 : 0

    function sectionProgress(time, start, end) {
        const x = Math.max(0, Math.min(1, (time - start) / (end - start)))
        return 1 - Math.pow(1 - x, 3)
    }

    component Reveal: Item {
        id: reveal
        property real start
        property real end
        default property alias inner: holder.data
        readonly property real p: card.sectionProgress(card.t, start, end)
        width: parent ? parent.width : 0
        implicitHeight: holder.childrenRect.height
        opacity: p
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
            y: (1 - reveal.p) * 18
        }
    }

    NumberAnimation on t {
        from: 0
        to: 1
        duration: 1200
        running: !QuontaMotion.animationsDisabled
    }

    height: column.implicitHeight + 60
    borderRadius: 28
    blurSigma: 16
    showAmbientGlow: true
    surfaceColor: Qt.rgba(scheme.surfaceContainerHigh.r, scheme.surfaceContainerHigh.g, scheme.surfaceContainerHigh.b,
                          scheme.isDark ? 0.68 : 0.74)
    borderColor: Qt.rgba(scheme.outlineVariant.r, scheme.outlineVariant.g, scheme.outlineVariant.b, 0.42)

    Column {
        id: column
        x: 30
        y: 30
        width: card.width - 60

        Reveal {
            start: 0.08; end: 0.42
            QuontaLogo { size: 68; padding: 9; radius: 19; background: Colors.darkTile }
        }
        Item { width: 1; height: 22 }
        Reveal {
            start: 0.18; end: 0.54
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: card.texts.text("welcomeTitle")
                color: card.scheme.onSurface
                font.family: Typography.family
                font.pixelSize: Typography.displayLarge
                font.weight: 700
                font.letterSpacing: -0.7
                lineHeight: 1.06
            }
        }
        Item { width: 1; height: 12 }
        Reveal {
            start: 0.28; end: 0.64
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: card.texts.text("onboardingWelcomeSubtitle")
                color: card.scheme.onSurfaceVariant
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 500
                font.letterSpacing: 0.1
                lineHeight: 1.4
            }
        }
        Item { width: 1; height: 34 }
        Reveal {
            start: 0.43; end: 0.76
            WelcomeActionButton {
                objectName: "createLibraryButton"
                width: parent.width
                primary: true
                scheme: card.scheme
                icon: "add_box"
                label: card.texts.text("onboardingCreateNewLibrary")
                onClicked: card.createLibrary()
            }
        }
        Item { width: 1; height: 12 }
        Reveal {
            start: 0.53; end: 0.87
            WelcomeActionButton {
                objectName: "openLibraryButton"
                width: parent.width
                scheme: card.scheme
                icon: "folder_open"
                label: card.texts.text("onboardingOpenExistingLibrary")
                onClicked: card.openLibrary()
            }
        }
        Item { width: 1; height: 12 }
        Reveal {
            start: 0.63; end: 0.98
            WelcomeActionButton {
                objectName: "migrateButton"
                width: parent.width
                scheme: card.scheme
                icon: "moving"
                label: card.texts.text("onboardingMigrateFromAnotherApp")
                onClicked: card.migrate()
            }
        }
    }
}
