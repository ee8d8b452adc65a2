pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// The glass buttons in a card's top-right corner: the favourite heart, one button per reaction
// the asset carries, and, while the card is hovered and the asset has fewer than three, a
// button for more, which asks the grid for the reaction picker (`pickerRequested`). The card
// makes it only while it shows (`AssetCard.socialShown`).
Column {
    id: stack

    property bool hovered: false
    // The asset's favourite and reactions, held by the card: this stack is made only while it
    // shows.
    required property AssetSocialMetadata social

    signal pickerRequested(string assetId)

    readonly property var texts: Localization.current

    spacing: 4

    component GlassButton: QuontaTooltip {
        id: button
        signal activated()
        default property alias face: holder.data
        side: QuontaTooltip.Side.Right
        width: 32
        height: 32
        Rectangle {
            width: 32
            height: 32
            radius: 8
            color: pressArea.hovered ? Colors.shade(0.82) : Colors.shade(0.72)
            border.width: 0.6
            border.color: Colors.light(0.24)
            Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(200) } }
            Item {
                id: holder
                anchors.fill: parent
            }
            HoverHandler {
                id: pressArea
                cursorShape: Qt.PointingHandCursor
            }
            // The tap takes its press for itself: the card under the button must not also
            // take the click as a selection.
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: button.activated()
            }
        }
    }

    Item {
        objectName: "socialLoading"
        visible: stack.social.loading
        width: 32
        height: 32
        QuontaBusyIndicator {
            anchors.fill: parent
            anchors.margins: 9
            running: parent.visible
            palette.dark: Colors.white
        }
    }

    GlassButton {
        objectName: "socialFavorite"
        visible: !stack.social.loading
        message: stack.texts.text("gridCardToggleFavorite")
        onActivated: stack.social.toggleFavorite()
        MaterialIcon {
            anchors.centerIn: parent
            name: stack.social.isFavorite ? "favorite" : "favorite_border"
            size: 18
            color: stack.social.isFavorite ? Colors.redAccent : Colors.white
        }
    }

    Repeater {
        model: stack.social.loading ? [] : stack.social.reactions
        GlassButton {
            id: reaction
            required property string modelData
            objectName: "socialReaction"
            message: modelData
            onActivated: stack.social.toggleReaction(reaction.modelData)
            Text {
                anchors.centerIn: parent
                text: reaction.modelData
                font.pixelSize: 18
            }
        }
    }

    GlassButton {
        objectName: "socialMore"
        visible: !stack.social.loading && stack.hovered && stack.social.reactions.length < 3
        message: stack.texts.text("gridCardMoreEmojis")
        onActivated: stack.pickerRequested(stack.social.assetId)
        MaterialIcon {
            anchors.centerIn: parent
            name: "add_reaction"
            outlined: true
            size: 18
            color: Colors.white
        }
    }
}
