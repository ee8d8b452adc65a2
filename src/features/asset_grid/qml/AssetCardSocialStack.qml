pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// The glass buttons in a card's top-right corner: the favourite heart, one button per reaction
// the asset carries, and, while the card is hovered and the asset has fewer than three, a
// button for more. Nothing shows for an asset that is neither a favourite nor has a reaction
// unless the card is hovered, and nothing at all when its metadata failed to load. The
// reaction picker belongs to the details panel: `pickerRequested` is its seam.
Column {
    id: stack

    property AppScope scope: null
    property string assetId
    property bool hovered: false
    readonly property alias social: social

    signal pickerRequested(string assetId)

    readonly property var texts: Localization.current
    readonly property bool shown: !social.hasError
                                  && (social.loading ? hovered
                                                     : (hovered || social.isFavorite || social.reactions.length > 0))

    spacing: 4
    visible: shown

    AssetSocialMetadata {
        id: social
        scope: stack.scope
        assetId: stack.assetId
        // The failure texts are English in both languages.
        onFavoriteFailed: QuontaSnackBar.show(stack.texts.text("gridCardFavoriteFailed"))
        onReactionFailed: QuontaSnackBar.show(stack.texts.text("gridCardReactionFailed"))
    }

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
            TapHandler {
                onTapped: button.activated()
            }
        }
    }

    Item {
        objectName: "socialLoading"
        visible: social.loading
        width: 32
        height: 32
        BusyIndicator {
            anchors.fill: parent
            anchors.margins: 9
            running: parent.visible
            palette.dark: Colors.white
        }
    }

    GlassButton {
        objectName: "socialFavorite"
        visible: !social.loading
        message: stack.texts.text("gridCardToggleFavorite")
        onActivated: social.toggleFavorite()
        MaterialIcon {
            anchors.centerIn: parent
            name: social.isFavorite ? "favorite" : "favorite_border"
            size: 18
            color: social.isFavorite ? Colors.redAccent : Colors.white
        }
    }

    Repeater {
        model: social.loading ? [] : social.reactions
        GlassButton {
            id: reaction
            required property string modelData
            objectName: "socialReaction"
            message: modelData
            onActivated: social.toggleReaction(reaction.modelData)
            Text {
                anchors.centerIn: parent
                text: reaction.modelData
                font.pixelSize: 18
            }
        }
    }

    GlassButton {
        objectName: "socialMore"
        visible: !social.loading && stack.hovered && social.reactions.length < 3
        message: stack.texts.text("gridCardMoreEmojis")
        onActivated: stack.pickerRequested(stack.assetId)
        MaterialIcon {
            anchors.centerIn: parent
            name: "add_reaction"
            outlined: true
            size: 18
            color: Colors.white
        }
    }
}
