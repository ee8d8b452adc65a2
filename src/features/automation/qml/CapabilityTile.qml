import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One capability of an extension's card, a square in its accent: its icon and whether it can
// run now, its label over its publisher. Hovered it grows a little and lights up in the accent;
// its label and description show in a tooltip; a click asks for its details.
Item {
    id: tile

    property var capability: ({})
    signal tapped()

    readonly property color accent: Colors.mix(capability.accentBase || Theme.colorScheme.primary, Theme.colorScheme.primary, 0.18)
    readonly property bool hovered: hover.hovered

    objectName: "extension-capability-" + (capability.id || "")
    width: 132
    height: 132
    scale: hovered ? 1.035 : 1
    Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Accessible.role: Accessible.Button
    Accessible.name: capability.label || ""

    BoxShadow {
        visible: tile.hovered
        radius: 18
        blur: 14
        offsetY: 4
        color: Colors.withAlpha(tile.accent, 0.35)
    }
    QuontaTooltip {
        anchors.fill: parent
        delay: 300
        message: (tile.capability.label || "") + "\n" + (tile.capability.description || "")
        Rectangle {
            width: tile.width
            height: tile.height
            radius: 18
            color: tile.hovered ? Qt.tint(Theme.colorScheme.surfaceContainerHigh, Colors.withAlpha(tile.accent, 0.14))
                                : Theme.colorScheme.surfaceContainerHigh
            border.width: tile.hovered ? 1.6 : 1
            border.color: tile.hovered ? tile.accent : Theme.colorScheme.outlineVariant

            Rectangle {
                x: 12
                y: 12
                width: 34
                height: 34
                radius: 10
                color: Colors.withAlpha(tile.accent, 0.2)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: tile.capability.icon || "extension"
                    size: 20
                    color: tile.accent
                }
            }
            MaterialIcon {
                objectName: "capabilityTileStatus"
                x: parent.width - 12 - width
                y: 18
                name: tile.capability.available ? "check_circle" : "error_outline"
                size: 20
                color: tile.capability.available ? Theme.colorScheme.primary : Theme.colorScheme.error
            }
            Column {
                x: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                width: parent.width - 24
                spacing: 2
                Text {
                    objectName: "capabilityTileTitle"
                    width: parent.width
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    text: tile.capability.label || ""
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: tile.capability.publisher || ""
                    font.family: Typography.family
                    font.pixelSize: 11
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
        }
    }
    HoverHandler { id: hover }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: tile.tapped()
    }
}
