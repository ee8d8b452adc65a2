pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetGrid
import Quonta.ContextMenu
import Quonta.AssetDetails

// The favourite heart, the stars, the export button, the asset's reactions with "More emojis",
// and the managed or referenced badge, whose tap on a referenced asset opens the asset's menu
// (Move to Managed among its rows). From 210 px on the heart, the stars and the export button
// share a line.
Column {
    id: row

    required property AssetDetailsPanelState details
    property AppScope scope: null
    readonly property var texts: Localization.current
    readonly property bool wide: DetailsLayout.actionRowIsWide(row.width)
    readonly property bool starsShown: row.details.showStars
    readonly property bool socialShown: row.details.showReactions

    topPadding: 4
    spacing: 0

    AssetSocialMetadata {
        id: social
        scope: row.scope
        assetId: row.details.assetId
        onFavoriteFailed: row.details.toast(row.texts.text("gridCardFavoriteFailed"))
        onReactionFailed: row.details.toast(row.texts.text("detailsReactionFailed"))
    }

    // Narrow: the stars on a line of their own above the heart.
    DetailsStarRating {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !row.wide && row.starsShown
        details: row.details
    }
    Item { width: 1; height: 8; visible: !row.wide && row.starsShown }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: row.wide ? 8 : 24
        QuontaTooltip {
            id: heart
            objectName: "detailsFavorite"
            visible: row.socialShown && !social.hasError
            message: row.texts.text("gridCardToggleFavorite")
            width: 30
            height: 30
            MaterialIcon {
                anchors.centerIn: parent
                name: social.isFavorite && !social.loading ? "favorite" : "favorite_border"
                size: 20
                color: social.isFavorite && !social.loading ? Colors.redAccent : Colors.withAlpha(Theme.colorScheme.onSurface, 0.7)
                opacity: social.loading ? 0.4 : 1
            }
            HoverHandler { cursorShape: social.loading ? Qt.ArrowCursor : Qt.PointingHandCursor }
            TapHandler {
                enabled: !social.loading
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: social.toggleFavorite()
            }
        }
        DetailsStarRating {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.wide && row.starsShown
            details: row.details
        }
        QuontaTooltip {
            id: exportButton
            objectName: "detailsExport"
            message: row.texts.text("menuMultiExportOptions")
            width: 30
            height: 30
            Rectangle {
                anchors.fill: parent
                radius: 15
                color: Colors.withAlpha(Theme.colorScheme.onSurface, exportHover.hovered ? 0.08 : 0)
            }
            MaterialIcon {
                anchors.centerIn: parent
                name: "download"
                size: 17
                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.7)
            }
            HoverHandler { id: exportHover; cursorShape: Qt.PointingHandCursor }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: {
                    const corner = exportButton.mapToItem(null, 0, exportButton.height)
                    exportMenu.show(corner.x, corner.y,
                                    [{ id: "export_disk", label: row.texts.text("menuExportToDisk"), icon: "folder_copy" },
                                     { id: "export_pack", label: row.texts.text("menuExportAsPackFile"), icon: "inventory_2" }],
                                    (id) => {
                                        if (id === "export_disk")
                                            row.details.exportToDisk()
                                        else if (id === "export_pack")
                                            row.details.exportPack()
                                    })
                }
            }
        }
    }
    GlassContextMenu { id: exportMenu }

    Item { width: 1; height: 6; visible: row.socialShown }
    // The reactions: a tap removes one; "More emojis" while fewer than three.
    Item {
        width: row.width
        height: social.loading ? 36 : strip.height
        visible: row.socialShown && !social.hasError
        QuontaBusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: social.loading
            running: visible
        }
        Flow {
            id: strip
            objectName: "detailsReactionStrip"
            visible: !social.loading
            x: Math.max(0, (row.width - implicitWidth) / 2)
            width: Math.min(row.width, (social.reactions.length + 1) * 38)
            spacing: 4
            Repeater {
                model: social.reactions
                delegate: QuontaTooltip {
                    id: reaction
                    required property string modelData
                    objectName: "detailsReaction"
                    message: reaction.modelData
                    width: 34
                    height: 34
                    Text {
                        anchors.centerIn: parent
                        text: reaction.modelData
                        font.pixelSize: 20
                    }
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: social.toggleReaction(reaction.modelData)
                    }
                }
            }
            QuontaTooltip {
                objectName: "detailsMoreEmojis"
                visible: social.reactions.length < 3
                message: row.texts.text("gridCardMoreEmojis")
                width: 34
                height: 34
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "add_reaction"
                    outlined: true
                    size: 22
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.65)
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: row.details.pickReaction()
                }
            }
        }
    }

    Item { width: 1; height: 12 }
    // Managed (inside the library) or referenced (a file elsewhere).
    QuontaTooltip {
        id: badge
        objectName: "detailsTypeBadge"
        anchors.horizontalCenter: parent.horizontalCenter
        preferBelow: true
        message: row.details.isManaged ? row.texts.text("detailsBadgeManagedTooltip") : row.texts.text("detailsBadgeReferencedTooltip")
        width: badgeRow.width + 12
        height: 18
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Colors.withAlpha(Theme.colorScheme.onSurface, badgeHover.hovered ? 0.07 : 0.04)
            border.width: 0.7
            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, badgeHover.hovered ? 0.18 : 0.1)
            Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(150) } }
        }
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            readonly property color ink: Colors.withAlpha(Theme.colorScheme.onSurface, badgeHover.hovered ? 0.76 : 0.58)
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.details.isManaged ? "inventory_2" : "link"
                size: 12
                color: badgeRow.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.details.isManaged ? row.texts.text("detailsBadgeManaged") : row.texts.text("detailsBadgeReferenced")
                font.family: Typography.family
                font.pixelSize: 9
                font.bold: true
                font.letterSpacing: 0.4
                color: badgeRow.ink
            }
        }
        HoverHandler {
            id: badgeHover
            cursorShape: row.details.isManaged ? Qt.ArrowCursor : Qt.PointingHandCursor
        }
        TapHandler {
            enabled: !row.details.isManaged
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: (eventPoint) => {
                const at = badge.mapToItem(null, eventPoint.position.x, eventPoint.position.y)
                badgeMenus.showAssetMenu(row.details.assetId, at)
            }
        }
    }
    AssetMenus {
        id: badgeMenus
        scope: row.scope
        dialogs: row.details.dialogs
    }
    Item { width: 1; height: 8 }
}
