pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// One asset's card in the grid, masonry and justified layouts: its picture, an optional colour
// rim, the information along the bottom (label or rename field, meta line, tag and property
// chips, each from a width up), the badges at the top left, the favourite and reaction stack
// at the top right and the missing-file mark. Clicks, hover and selection belong to the
// hoverable card around it.
Item {
    id: card

    property AppScope scope: null
    property cardAsset asset
    // The asset's dominant colour while the colour shadow is on, transparent while unknown.
    readonly property color dominantColor: model.dominantColor
    readonly property alias model: model
    // The favourite and reaction stack's place (top right, 6 from the edges).
    readonly property alias socialSlot: socialSlot

    // The reaction picker belongs to the details panel; this asks for it.
    signal reactionPickerRequested(string assetId)

    AssetCardModel {
        id: model
        objectName: "assetCardModel"
        scope: card.scope
        asset: card.asset
        thumbnail: picture.sources
        onRenameFailed: {
            renameField.text = model.displayName
            QuontaSnackBar.show(Localization.current.text("gridCardRenameFailed"))
        }
    }

    readonly property bool rimShown: model.showColorShadow && dominantColor.a > 0

    // The picture is decoded for the card's size on this screen, under the rendering mode.
    ThumbnailRenditionPlan {
        id: plan
        scope: card.scope
        boxWidth: card.width
        boxHeight: card.height
        devicePixelRatio: Screen.devicePixelRatio
    }

    AssetThumbnail {
        id: picture
        objectName: "assetCardPicture"
        anchors.fill: parent
        previewSize: plan.rendition.previewSize
        cacheWidth: plan.rendition.decodeWidth
        cacheHeight: plan.rendition.decodeHeight
        mipmap: plan.rendition.mipmap
        opacity: model.isMissing ? 0.4 : 1
        placeholderColor: card.rimShown ? card.dominantColor : "transparent"
    }

    // The colour rim: a thin line in the dominant colour and a glow towards the edges.
    CardRim {
        objectName: "assetCardRim"
        anchors.fill: parent
        visible: card.rimShown
        tint: card.rimShown ? card.dominantColor : "transparent"
    }

    // The information along the bottom edge, built for the card's width.
    Item {
        id: overlay
        objectName: "assetCardOverlay"
        readonly property real w: card.width
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? info.implicitHeight + 30 : 0
        visible: w >= 60 && !model.overlayEmpty

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.6; color: Colors.shade(0.4) }
                GradientStop { position: 1.0; color: Colors.shade(0.8) }
            }
        }

        Column {
            id: info
            x: 8
            y: 24
            width: overlay.width - 16
            spacing: 0

            Item {
                objectName: "assetCardLabelRow"
                width: parent.width
                height: 16
                visible: model.labelMode !== AssetCardModel.None
                Text {
                    id: nameLabel
                    objectName: "assetCardName"
                    anchors.fill: parent
                    visible: !model.renaming
                    text: model.displayName
                    color: Colors.white
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    verticalAlignment: Text.AlignVCenter
                    style: Text.Raised
                    styleColor: Colors.shade(0.5)
                    TapHandler { onTapped: model.beginRename() }
                }
                TextInput {
                    id: renameField
                    objectName: "assetCardRenameField"
                    anchors.fill: parent
                    visible: model.renaming
                    color: Colors.white
                    selectionColor: Theme.colorScheme.primary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    clip: true
                    verticalAlignment: TextInput.AlignVCenter
                    Keys.onReturnPressed: (event) => { model.commitRename(text); event.accepted = true }
                    Keys.onEnterPressed: (event) => { model.commitRename(text); event.accepted = true }
                    onActiveFocusChanged: if (!activeFocus) model.commitRename(text)
                }
                Connections {
                    target: model
                    function onRenamingChanged() {
                        // A commit takes the focus from the field: left with it, the hidden field
                        // would get it back with its scope's and keep the grid's keys.
                        if (!model.renaming) {
                            renameField.focus = false
                            return
                        }
                        if (renameField.activeFocus)
                            return
                        renameField.text = model.displayName
                        focusLater.restart()
                    }
                }
                // After the frame: the field takes the focus with its whole text selected.
                Timer {
                    id: focusLater
                    interval: 0
                    onTriggered: {
                        renameField.forceActiveFocus()
                        renameField.selectAll()
                    }
                }
            }

            Item {
                width: 1
                height: 2
                visible: metaText.visible
            }
            Text {
                id: metaText
                objectName: "assetCardMeta"
                width: parent.width
                visible: (model.showDimensions || model.showFileSize) && overlay.w >= 80
                text: model.metaLine
                color: Colors.light(0.6)
                font.pixelSize: 10
                elide: Text.ElideRight
                style: Text.Raised
                styleColor: Colors.shade(0.4)
            }

            Item {
                width: 1
                height: 4
                visible: tagRow.visible
            }
            Row {
                id: tagRow
                objectName: "assetCardTags"
                width: parent.width
                visible: model.showTagPills && model.tagCount > 0
                spacing: 4
                clip: true
                CardChip {
                    id: countChip
                    objectName: "assetCardTagCount"
                    emphasised: true
                    text: "\u{1F3F7} " + model.tagCount
                }
                Row {
                    objectName: "assetCardTagNames"
                    visible: overlay.w >= 100
                    spacing: 3
                    Repeater {
                        model: overlay.w >= 100 ? card.model.topTags : []
                        CardChip {
                            required property string modelData
                            text: modelData
                            maximumWidth: Math.max(24, tagRow.width - countChip.width - 4)
                        }
                    }
                }
            }

            Item {
                width: 1
                height: 3
                visible: propertyRow.visible
            }
            Row {
                id: propertyRow
                objectName: "assetCardProperties"
                width: parent.width
                visible: model.showCustomProperties && overlay.w >= 120 && model.customChips.length > 0
                spacing: 3
                clip: true
                Repeater {
                    model: propertyRow.visible ? card.model.customChips : []
                    CardChip {
                        required property string modelData
                        text: modelData
                        maximumWidth: propertyRow.width
                    }
                }
            }
        }
    }

    // The badges at the top left: extension, managed or linked, duration.
    Flow {
        objectName: "assetCardBadges"
        x: 6
        y: 6
        // Beside the social stack while it shows.
        width: card.width - 12 - (socialStack.item ? socialStack.width + 4 : 0)
        spacing: 4
        CardPill {
            objectName: "assetCardExtension"
            visible: model.showExtensionBadge && model.extension !== ""
            text: model.extension
        }
        CardIconBadge {
            objectName: "assetCardManaged"
            visible: model.showManagedIndicator
            icon: model.isManaged ? "inventory_2" : "link"
        }
        CardPill {
            objectName: "assetCardDuration"
            visible: model.showDuration && model.durationText !== ""
            icon: "play_arrow"
            text: model.durationText
        }
    }

    // The asset's favourite and reactions. The buttons that show them are made only while they
    // show: most cards of a grid carry neither, and the buttons were most of a card's making.
    AssetSocialMetadata {
        id: socialData
        scope: card.scope
        assetId: model.assetId
        // The failure texts are English in both languages.
        onFavoriteFailed: QuontaSnackBar.show(Localization.current.text("gridCardFavoriteFailed"))
        onReactionFailed: QuontaSnackBar.show(Localization.current.text("gridCardReactionFailed"))
    }
    // Nothing for an asset that is neither a favourite nor has a reaction unless the card is
    // hovered, and nothing at all when its metadata failed to load.
    readonly property bool socialShown: !socialData.hasError
                                        && (socialData.loading ? model.hovered
                                                               : (model.hovered || socialData.isFavorite || socialData.reactions.length > 0))

    Item {
        id: socialSlot
        objectName: "assetCardSocialSlot"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 6
        anchors.rightMargin: 6
        width: childrenRect.width
        height: childrenRect.height
        visible: model.showReactionButton
        // Loaded from its file with the card's data handed over: Qt 6.4 refuses a bound inline
        // component in a Loader of a card that is itself loaded.
        Loader {
            id: socialStack
            readonly property bool wanted: socialSlot.visible && card.socialShown
            function follow() {
                if (wanted && !item)
                    setSource("AssetCardSocialStack.qml", {"social": socialData})
                else if (!wanted && item)
                    source = ""
            }
            onWantedChanged: follow()
            Component.onCompleted: follow()
            onLoaded: {
                const stack = item as AssetCardSocialStack
                stack.objectName = "assetCardSocialStack"
                stack.hovered = Qt.binding(() => model.hovered)
                stack.pickerRequested.connect(card.reactionPickerRequested)
            }
        }
    }

    CardIconBadge {
        objectName: "assetCardMissing"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 6
        anchors.rightMargin: 6
        visible: model.isMissing
        icon: "error_outline"
        iconColor: Colors.redAccent
    }
}
