import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The selection's heart: filled when all are favourites, faded with a minus badge when some
// are; a tap makes all favourites, or none when all were. Disabled until every selected
// asset's metadata has arrived.
QuontaTooltip {
    id: heart

    required property BatchPanelState batch
    readonly property var texts: Localization.current

    objectName: "batchFavorite"
    width: 30
    height: 30
    message: heart.batch.mixedFavorite ? heart.texts.text("batchFavoriteMixed") + " \u2014 " + heart.texts.text("batchFavoriteAll")
           : heart.batch.allFavorite ? heart.texts.text("batchUnfavoriteAll") : heart.texts.text("batchFavoriteAll")

    MaterialIcon {
        id: glyph
        anchors.centerIn: parent
        name: heart.batch.allFavorite || heart.batch.mixedFavorite ? "favorite" : "favorite_border"
        size: 18
        color: heart.batch.allFavorite ? Colors.redAccent
               : heart.batch.mixedFavorite ? Colors.withAlpha(Colors.redAccent, 0.58)
               : Colors.withAlpha(Theme.colorScheme.onSurface, 0.58)
        opacity: heart.batch.socialReady ? 1 : 0.4
    }
    Rectangle {
        visible: heart.batch.mixedFavorite
        x: glyph.x + glyph.width - 8
        y: glyph.y + glyph.height - 8
        width: 11
        height: 11
        radius: 5.5
        color: Theme.colorScheme.surface
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.18)
        MaterialIcon {
            anchors.centerIn: parent
            name: "remove"
            size: 8
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.72)
        }
    }
    HoverHandler { cursorShape: heart.batch.socialReady ? Qt.PointingHandCursor : Qt.ArrowCursor }
    TapHandler {
        enabled: heart.batch.socialReady
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: heart.batch.toggleFavorite()
    }
}
