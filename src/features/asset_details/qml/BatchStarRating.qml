pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// Five stars for the whole selection: the shared rating filled, half stars while the ratings
// differ; hovering previews up to the star under the pointer.
Row {
    id: stars

    required property BatchPanelState batch
    property int hovered: -1

    Repeater {
        model: 5
        delegate: Item {
            id: star
            required property int index
            objectName: "batchStar" + (star.index + 1)
            readonly property bool filled: !stars.batch.mixedRatings && stars.batch.commonRating >= star.index + 1
            readonly property bool lit: stars.hovered >= 0 && stars.hovered >= star.index
            width: 24
            height: 24
            MaterialIcon {
                anchors.centerIn: parent
                name: star.filled || star.lit ? "star" : stars.batch.mixedRatings ? "star_half" : "star_border"
                size: 18
                color: star.filled || star.lit ? Colors.amber
                       : Colors.withAlpha(Theme.colorScheme.onSurface, stars.batch.mixedRatings ? 0.34 : 0.2)
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
                onHoveredChanged: stars.hovered = hovered ? star.index : (stars.hovered === star.index ? -1 : stars.hovered)
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: stars.batch.tapStar(star.index + 1)
            }
        }
    }
}
