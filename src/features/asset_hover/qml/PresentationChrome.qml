pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetHover
import Quonta.Localization
import Quonta.Theme

// The title bar (source, file name, counter; slideshow, its settings, close) and the media
// controls above the filmstrip. It fades out with the chrome and then ignores the pointer.
Item {
    id: root
    objectName: "presentationChrome"
    property PresentationController controller: null
    readonly property var texts: Localization.current
    signal settingsRequested()

    opacity: controller && controller.isVisible ? 1 : 0
    visible: opacity > 0
    enabled: controller !== null && controller.isVisible
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 120
        gradient: Gradient {
            GradientStop { position: 0; color: Colors.shade(0.85) }
            GradientStop { position: 1; color: "transparent" }
        }
        HoverHandler {
            onHoveredChanged: if (root.controller) root.controller.setMouseInChromeZone(hovered)
        }
        Column {
            x: 32
            y: 20
            width: parent.width - buttons.width - 96
            spacing: 2
            Text {
                objectName: "presentationSource"
                width: parent.width
                elide: Text.ElideRight
                text: root.controller ? root.controller.sourceLabel : ""
                color: Colors.light(0.6)
                font.family: Typography.family
                font.pixelSize: 12
            }
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: root.controller ? root.controller.currentFileName : ""
                color: Colors.white
                font.family: Typography.family
                font.pixelSize: 20
                font.bold: true
            }
            Text {
                objectName: "presentationCounter"
                text: root.controller ? root.texts.text("presentationChromeAssetCounter")
                                           .replace("{index}", String(root.controller.currentIndex + 1))
                                           .replace("{total}", String(root.controller.total)) : ""
                color: Colors.light(0.75)
                font.family: Typography.family
                font.pixelSize: 13
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            y: 20
            spacing: 8
            PresentationButton {
                objectName: "presentationSlideshowButton"
                icon: root.controller && root.controller.isSlideshowActive ? "pause" : "play_arrow"
                tip: root.texts.text("presentationSlideshow")
                onActivated: root.controller.toggleSlideshow()
            }
            PresentationButton {
                objectName: "presentationSettingsButton"
                icon: "settings"
                tip: root.texts.text("presentationSlideshowSettings")
                onActivated: root.settingsRequested()
            }
            PresentationButton {
                objectName: "presentationClose"
                icon: "close"
                iconSize: 28
                onActivated: root.controller.close()
            }
        }
    }

    // Just above the shown filmstrip (30 px + 180 px from the bottom).
    PresentationVideoControls {
        width: parent.width
        y: parent.height - 210 - height
        visible: root.controller !== null && root.controller.isVideo && root.controller.videoController !== null
        controller: root.controller
        HoverHandler {
            onHoveredChanged: if (root.controller) root.controller.setMouseInChromeZone(hovered)
        }
    }
}
