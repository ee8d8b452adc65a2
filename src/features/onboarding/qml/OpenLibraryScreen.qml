import QtQuick
import QtQuick.Window
import Quonta.Localization
import Quonta.Widgets
import Quonta.Onboarding
import Quonta.Icons
import Quonta.Theme

// The open step: the folder chooser opens as soon as the step is on screen. The step shows a
// panel only when something went wrong, and a small card while the engine opens the library.
Item {
    id: screen

    property OnboardingCoordinator coordinator
    property var scheme
    property Item backdrop: null
    readonly property alias controller: controller
    readonly property var texts: Localization.current
    property bool started: false

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    OpenLibraryController {
        id: controller
        coordinator: screen.coordinator
    }

    // Once the step has been drawn over the blurred welcome screen.
    Connections {
        target: screen.Window.window
        ignoreUnknownSignals: true
        function onFrameSwapped() {
            if (screen.started)
                return
            screen.started = true
            controller.browse()
        }
    }

    OnboardingProgressCard {
        anchors.centerIn: parent
        visible: controller.loading
        scheme: screen.scheme
        blurSource: screen.backdrop
        text: screen.texts.text("onboardingLoadingLibrary")
    }

    GlassModalContainer {
        id: panel
        objectName: "openLibraryPanel"
        visible: !controller.loading && controller.errorText.length > 0
        anchors.centerIn: parent
        width: Math.min(480, screen.width)
        height: column.implicitHeight + 64
        borderRadius: 24
        blurSigma: 12
        showAmbientGlow: true
        surfaceColor: screen.alpha(screen.scheme.surfaceContainerHigh,
                                   GraphicsInfo.api === GraphicsInfo.Software ? 0.97 : screen.scheme.isDark ? 0.82 : 0.88)
        borderColor: screen.alpha(screen.scheme.outlineVariant, 0.42)
        blurSource: screen.backdrop

        Column {
            id: column
            x: 32
            y: 32
            width: panel.width - 64

            Rectangle {
                objectName: "openError"
                visible: controller.errorText.length > 0
                width: parent.width
                height: visible ? Math.max(48, errorText.implicitHeight + 28) : 0
                radius: 16
                color: Colors.withAlpha(Colors.danger, 0.05)
                border.width: 1
                border.color: Colors.withAlpha(Colors.danger, 0.1)
                QuontaIcon {
                    id: errorIcon
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    iconId: "ui:error_outline"
                    size: 20
                    color: Colors.dangerStrong
                }
                Text {
                    id: errorText
                    objectName: "openErrorText"
                    anchors.left: errorIcon.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: controller.errorText
                    color: Colors.dangerText
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 500
                }
            }
            Item { width: 1; height: controller.errorText.length > 0 ? 24 : 0 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                radius: 32
                color: screen.alpha(screen.scheme.primaryContainer, 0.55)
                QuontaIcon { anchors.centerIn: parent; iconId: "ui:folder_open"; size: 32; color: screen.scheme.primary }
            }
            Item { width: 1; height: 24 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.texts.text("onboardingOpenTitle")
                color: screen.scheme.onSurface
                font.family: Typography.family
                font.pixelSize: Typography.headlineLarge
                font.weight: 800
                font.letterSpacing: -1.0
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.texts.text("onboardingOpenSubtitle")
                color: screen.scheme.onSurfaceVariant
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
            }
            Item { width: 1; height: 48 }
            Row {
                width: parent.width
                spacing: 16
                Rectangle {
                    objectName: "cancelButton"
                    width: (parent.width - 16) / 3
                    height: 60
                    radius: 16
                    color: cancelHover.hovered ? screen.alpha(screen.scheme.onSurfaceVariant, 0.1) : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: screen.texts.text("onboardingCancel")
                        color: screen.scheme.onSurfaceVariant
                        font.family: Typography.family
                        font.pixelSize: Typography.subtitle
                        font.weight: 600
                    }
                    HoverHandler { id: cancelHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: screen.coordinator.back() }
                }
                Item {
                    objectName: "browseButton"
                    width: (parent.width - 16) * 2 / 3
                    height: 60
                    BoxShadow {
                        color: screen.alpha(screen.scheme.primary, 0.3)
                        offsetY: 4
                        blur: 14
                        radius: 16
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        color: screen.scheme.primary
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: screen.scheme.onPrimary
                            opacity: browseHover.hovered ? 0.08 : 0
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        text: screen.texts.text("onboardingBrowseFolders")
                        color: screen.scheme.onPrimary
                        font.family: Typography.family
                        font.pixelSize: Typography.title
                        font.weight: 700
                    }
                    HoverHandler { id: browseHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: controller.browse() }
                }
            }
        }
    }
}
