pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.Onboarding
import Quonta.Icons

// The migrate step: a qimport manifest, or an Eagle library converted into one, is left for
// import after onboarding, and the create step comes next with a suggested name.
Item {
    id: screen

    property OnboardingCoordinator coordinator
    property var scheme
    property Item backdrop: null
    readonly property alias controller: controller
    readonly property var texts: Localization.current
    signal failed(string message)

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    MigrateLibraryController {
        id: controller
        coordinator: screen.coordinator
        onFailed: (message) => screen.failed(message)
    }

    OnboardingSpinner {
        anchors.centerIn: parent
        visible: controller.loading
        size: 36
        strokeWidth: 4
        color: screen.scheme.primary
    }

    Flickable {
        id: scroller
        visible: !controller.loading
        anchors.fill: parent
        anchors.margins: 32
        contentWidth: width
        contentHeight: Math.max(height, panel.height)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        GlassModalContainer {
            id: panel
            objectName: "migratePanel"
            width: Math.min(640, scroller.width)
            height: column.implicitHeight + 64
            x: (scroller.width - width) / 2
            y: Math.max(0, (scroller.height - height) / 2)
            borderRadius: 24
            blurSigma: 12
            showAmbientGlow: true
            blurSource: screen.backdrop
            surfaceColor: screen.alpha(Theme.colorScheme.surface, GraphicsInfo.api === GraphicsInfo.Software ? 0.97 : 0.78)

            Column {
                id: column
                x: 32
                y: 32
                width: panel.width - 64
                spacing: 0

                Row {
                    spacing: 16
                    QuontaTooltip {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        message: screen.texts.text("onboardingBack")
                        Rectangle {
                            objectName: "migrateBack"
                            width: 40
                            height: 40
                            radius: 20
                            color: backHover.hovered ? screen.alpha(Theme.current.primaryTextColor, 0.1) : "transparent"
                            QuontaIcon {
                                anchors.centerIn: parent
                                iconId: "ui:arrow_back"
                                size: 24
                                color: Theme.current.primaryTextColor
                            }
                            HoverHandler { id: backHover; cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: screen.coordinator.back() }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.texts.text("onboardingUniversalImport")
                        color: Theme.current.primaryTextColor
                        font.family: Typography.family
                        font.pixelSize: Typography.display
                        font.weight: 700
                    }
                }
                Item { width: 1; height: 28 }

                Repeater {
                    model: [
                        { key: "qimport", title: "onboardingQimportSource", icon: "data_object", colour: Colors.importManifest },
                        { key: "eagle", title: "onboardingEagleSource", icon: "image", colour: Colors.importOtherApp }
                    ]
                    Item {
                        id: source
                        required property var modelData
                        required property int index
                        width: column.width
                        height: sourceCard.height + (index === 0 ? 12 : 0)
                        Rectangle {
                            id: sourceCard
                            objectName: "source-" + source.modelData.key
                            width: parent.width
                            height: 84
                            radius: 16
                            color: screen.alpha(Theme.tokens.inputIdleColor, 0.5)
                            Rectangle {
                                anchors.fill: parent
                                radius: 16
                                color: Theme.current.primaryTextColor
                                opacity: sourceTap.pressed ? 0.1 : sourceHover.hovered ? 0.05 : 0
                            }
                            Rectangle {
                                id: tile
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                width: 52
                                height: 52
                                radius: 12
                                color: screen.alpha(Qt.color(source.modelData.colour), 0.15)
                                QuontaIcon {
                                    anchors.centerIn: parent
                                    iconId: "ui:" + source.modelData.icon
                                    size: 28
                                    color: source.modelData.colour
                                }
                            }
                            Text {
                                anchors.left: tile.right
                                anchors.leftMargin: 20
                                anchors.right: chevron.left
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                elide: Text.ElideRight
                                text: screen.texts.text(source.modelData.title)
                                color: Theme.current.primaryTextColor
                                font.family: Typography.family
                                font.pixelSize: Typography.title
                                font.weight: 700
                            }
                            QuontaIcon {
                                id: chevron
                                anchors.right: parent.right
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                iconId: "ui:chevron_right"
                                size: 24
                                color: Theme.current.secondaryTextColor
                            }
                            HoverHandler { id: sourceHover; cursorShape: Qt.PointingHandCursor }
                            TapHandler {
                                id: sourceTap
                                onTapped: source.modelData.key === "qimport" ? controller.chooseManifest()
                                                                             : controller.chooseEagleLibrary()
                            }
                        }
                    }
                }
            }
        }
    }
}
