pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// The selection as a fanned pile of up to four cards (the last selected on top) over a blurred,
// tinted picture of the first one. A new top card drops onto the pile; the lower cards glide to
// their places.
Item {
    id: stack

    required property BatchPanelState batch
    property string lastTopId: ""
    readonly property string topId: stack.batch.stackIds.length > 0 ? stack.batch.stackIds[stack.batch.stackIds.length - 1] : ""
    property real drop: 1

    objectName: "batchThumbnailStack"
    width: parent ? parent.width : 0
    height: stack.batch.loadedCount > 0 ? 320 : 0
    visible: height > 0
    clip: true

    function dropTop() {
        if (stack.topId !== "" && stack.topId !== stack.lastTopId) {
            stack.lastTopId = stack.topId
            dropAnimation.restart()
        }
    }
    onTopIdChanged: dropTop()
    Component.onCompleted: dropTop()

    NumberAnimation {
        id: dropAnimation
        target: stack
        property: "drop"
        from: 0
        to: 1
        duration: QuontaMotion.durationOf(400)
        easing.type: Easing.OutBack
    }

    // The first selected asset, small, blurred behind the pile.
    AssetThumbnail {
        id: backdrop
        width: stack.width
        height: 320
        previewSize: "small"
        opacity: 0.999
        Component.onCompleted: stack.batch.showPicture(backdrop.sources, stack.batch.backdropId)
        Connections {
            target: stack.batch
            function onBackdropIdChanged() { stack.batch.showPicture(backdrop.sources, stack.batch.backdropId) }
        }
    }
    BackdropBlur {
        anchors.fill: parent
        source: backdrop
        sigma: 28
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.isDark ? Colors.withAlpha(Colors.black, 0.2) : Colors.withAlpha(Theme.colorScheme.surface, 0.55)
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Colors.withAlpha(Theme.colorScheme.surface, Theme.isDark ? 0.3 : 0.45) }
            GradientStop { position: 1; color: Colors.withAlpha(Theme.colorScheme.surface, Theme.isDark ? 0.88 : 0.95) }
        }
    }
    Rectangle {
        width: parent.width
        height: 60
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.isDark ? Colors.withAlpha(Colors.black, 0.45) : Colors.withAlpha(Theme.colorScheme.surface, 0.65) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Item {
        id: pile
        width: 270
        height: 300
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        Repeater {
            model: stack.batch.stackIds
            delegate: Item {
                id: card
                required property string modelData
                required property int index
                readonly property int depth: stack.batch.stackIds.length - 1 - card.index
                readonly property size box: stack.batch.cardSize(card.modelData)
                readonly property var offsets: [[0, 0, 0], [-8, -12, -0.05], [6, -24, 0.04], [-5, -32, -0.03]]
                readonly property var place: card.offsets[Math.min(card.depth, 3)]
                objectName: "batch_card_" + card.modelData
                width: card.box.width
                height: card.box.height
                x: (pile.width - width) / 2 + (card.depth === 0 ? 0 : card.place[0])
                y: (pile.height - height) / 2 + (card.depth === 0 ? -40 * (1 - stack.drop) : card.place[1])
                rotation: card.depth === 0 ? 0 : card.place[2] * 180 / Math.PI
                scale: card.depth === 0 ? 1 + 0.1 * (1 - stack.drop) : 1
                z: card.index
                Behavior on x { enabled: card.depth > 0; NumberAnimation { duration: QuontaMotion.durationOf(300); easing.type: Easing.OutCubic } }
                Behavior on y { enabled: card.depth > 0; NumberAnimation { duration: QuontaMotion.durationOf(300); easing.type: Easing.OutCubic } }
                Behavior on rotation { NumberAnimation { duration: QuontaMotion.durationOf(300); easing.type: Easing.OutCubic } }

                BoxShadow {
                    anchors.fill: parent
                    radius: 10
                    color: Colors.withAlpha(Colors.black, 0.45)
                    offsetY: 6
                    blur: 20
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Colors.black
                    border.width: 1
                    border.color: Colors.withAlpha(Colors.white, 0.1)
                    AssetThumbnail {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: 1
                        previewSize: "large"
                        borderRadius: 9
                        Component.onCompleted: stack.batch.showPicture(picture.sources, card.modelData)
                    }
                }
            }
        }
    }
    Rectangle {
        width: parent.width
        height: 2
        anchors.bottom: parent.bottom
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Colors.withAlpha(Theme.colorScheme.primary, 0.5) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
