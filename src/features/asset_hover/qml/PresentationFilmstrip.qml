pragma ComponentBehavior: Bound
import QtQuick
import Quonta.AssetHover
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The strip of the grid's loaded assets, the current one marked, over first, previous, the
// typed position, next and last. It slides out of sight with the chrome and keeps its place.
Item {
    id: root
    objectName: "presentationFilmstrip"
    property PresentationController controller: null
    property bool shown: true
    readonly property var texts: Localization.current

    width: parent ? parent.width : 0
    height: 180
    y: parent ? (shown ? parent.height - 30 - height : parent.height + 200) : 0
    Behavior on y { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }

    HoverHandler {
        onHoveredChanged: if (root.controller) root.controller.setMouseInFilmstripZone(hovered)
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        GlassModalContainer {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(1200, root.width - 32)
            height: 100
            borderRadius: 12
            blurSigma: 6
            ListView {
                id: strip
                objectName: "presentationStrip"
                anchors.fill: parent
                anchors.margins: 6
                orientation: ListView.Horizontal
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                model: root.controller ? root.controller.loadedCount : 0
                delegate: Item {
                    id: tile
                    required property int index
                    width: 110
                    height: strip.height
                    readonly property bool current: root.controller !== null && tile.index === root.controller.currentLoadedIndex
                    AssetThumbnail {
                        id: tilePicture
                        width: 100
                        height: parent.height
                        borderRadius: 8
                        previewSize: "small"
                        allowOriginal: true
                        sources.scope: root.controller ? root.controller.scope : null
                        Component.onCompleted: root.controller.bindThumbnail(sources, tile.index)
                    }
                    Rectangle {
                        width: 100
                        height: parent.height
                        radius: 8
                        color: tile.current ? Qt.rgba(0.13, 0.59, 0.95, 0.18) : "transparent"
                        border.width: tile.current ? 2 : 0
                        border.color: "#2196F3"
                    }
                    TapHandler {
                        onTapped: root.controller.jumpToLoaded(tile.index)
                    }
                }
                WheelHandler {
                    onWheel: event => {
                        const step = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                        strip.contentX = Math.max(0, Math.min(Math.max(0, strip.contentWidth - strip.width), strip.contentX + step))
                    }
                }
                NumberAnimation {
                    id: scrollAnimation
                    target: strip
                    property: "contentX"
                    duration: 300
                    easing.type: Easing.OutQuad
                }
                function scrollToActive(animate) {
                    if (!root.controller || root.controller.currentLoadedIndex < 0)
                        return
                    const target = root.controller.filmstripOffsetFor(root.controller.currentLoadedIndex, root.Window.width,
                                                                      Math.max(0, contentWidth - width))
                    scrollAnimation.stop()
                    if (animate) {
                        scrollAnimation.to = target
                        scrollAnimation.start()
                    } else {
                        contentX = target
                    }
                }
                Timer {
                    running: true
                    interval: 0
                    onTriggered: strip.scrollToActive(false)
                }
                Connections {
                    target: root.controller
                    function onCurrentChanged() { strip.scrollToActive(true) }
                }
            }
        }
        GlassModalContainer {
            anchors.horizontalCenter: parent.horizontalCenter
            width: nav.width + 24
            height: 48
            borderRadius: 20
            blurSigma: 6
            Row {
                id: nav
                anchors.centerIn: parent
                spacing: 6
                PresentationButton {
                    icon: "first_page"
                    tip: root.texts.text("presentationFirstAsset")
                    onActivated: root.controller.jumpToIndex(0)
                }
                PresentationButton {
                    icon: "chevron_left"
                    tip: root.texts.text("presentationPrevious")
                    onActivated: root.controller.navigatePrev()
                }
                TextInput {
                    id: field
                    objectName: "presentationPosition"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 50
                    height: 28
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Colors.white
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.bold: true
                    text: root.controller ? String(root.controller.currentIndex + 1) : ""
                    onAccepted: {
                        root.controller.jumpToTyped(text)
                        focus = false
                    }
                    // Whatever led nowhere goes when the field lets go.
                    onActiveFocusChanged: if (!activeFocus) text = Qt.binding(() => root.controller ? String(root.controller.currentIndex + 1) : "")
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "/ " + (root.controller ? root.controller.total : 0)
                    color: Colors.light(0.6)
                    font.family: Typography.family
                    font.pixelSize: 13
                }
                PresentationButton {
                    icon: "chevron_right"
                    tip: root.texts.text("presentationNext")
                    onActivated: root.controller.navigateNext()
                }
                PresentationButton {
                    icon: "last_page"
                    tip: root.texts.text("presentationLastAsset")
                    onActivated: root.controller.jumpToIndex(root.controller.total - 1)
                }
            }
        }
    }
}
