pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// Five stars: a tap sets that rating, or clears it when it is the current one.
Row {
    id: stars

    required property AssetDetailsPanelState details
    property int hovered: -1

    Repeater {
        model: 5
        delegate: Item {
            id: star
            required property int index
            objectName: "detailsStar" + index
            readonly property bool filled: star.index < stars.details.rating
            readonly property bool lit: stars.hovered >= 0 && star.index <= stars.hovered
            width: 24
            height: 24
            MaterialIcon {
                anchors.centerIn: parent
                name: star.filled || star.lit ? "star" : "star_border"
                size: 18
                color: star.lit ? Colors.withAlpha(Colors.amber, 0.8) : star.filled ? Colors.amber
                                : Colors.withAlpha(Theme.colorScheme.onSurface, 0.2)
                scale: star.lit ? 1.15 : 1
                Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(120); easing.type: Easing.OutCubic } }
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
                onHoveredChanged: stars.hovered = hovered ? star.index : (stars.hovered === star.index ? -1 : stars.hovered)
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: stars.details.tapStar(star.index)
            }
        }
    }
}
