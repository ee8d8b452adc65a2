import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Icons

// One cell of the icon grid: a built-in icon, a custom icon file, the no-icon tile or the
// import tile.
Item {
    id: root

    // "icon", "custom", "none" or "import"
    property string kind: "icon"
    property string iconId
    property string tooltip
    property bool selected: false
    property bool fullColor: false
    // The picker's current colour; undefined when none is chosen.
    property var currentColor
    signal tapped()
    signal deleteRequested()

    readonly property bool hovered: hover.hovered
    readonly property var scheme: Theme.colorScheme
    readonly property var tint: {
        if (kind === "custom" && fullColor)
            return undefined
        if (selected)
            return currentColor !== undefined && currentColor !== null ? currentColor : scheme.primary
        return hovered ? scheme.onSurface : scheme.onSurfaceVariant
    }

    QuontaTooltip {
        anchors.fill: parent
        message: root.tooltip

        Rectangle {
            width: root.width
            height: root.height
            radius: 8
            color: root.kind === "import"
                ? (root.hovered ? Colors.withAlpha(root.scheme.primary, 0.12) : "transparent")
                : root.selected ? Colors.withAlpha(root.scheme.primary, 0.22)
                : root.hovered ? Colors.withAlpha(root.scheme.surfaceContainerHighest, 0.5) : "transparent"
            border.width: root.kind === "import" ? 1 : (root.selected ? 1.5 : 0)
            border.color: root.kind === "import"
                ? (root.hovered ? root.scheme.primary : Colors.withAlpha(root.scheme.outlineVariant, 0.3))
                : root.scheme.primary
            Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(100) } }

            MaterialIcon {
                anchors.centerIn: parent
                visible: root.kind === "none" || root.kind === "import"
                name: root.kind === "none" ? "block" : "add_photo_alternate"
                size: 20
                color: root.kind === "none" ? Colors.withAlpha(root.scheme.onSurfaceVariant, 0.3)
                    : root.hovered ? root.scheme.primary : root.scheme.onSurfaceVariant
            }
            QuontaIcon {
                objectName: "tileIcon"
                anchors.centerIn: parent
                visible: root.kind === "icon" || root.kind === "custom"
                iconId: visible ? root.iconId : ""
                size: 20
                color: root.tint
            }
            // The delete badge of a custom icon, while hovered.
            Rectangle {
                objectName: "deleteBadge"
                visible: root.kind === "custom" && root.hovered
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 2
                width: 14
                height: 14
                radius: 7
                color: Colors.withAlpha(root.scheme.error, 0.9)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 10
                    color: root.scheme.onError
                }
                TapHandler { onTapped: root.deleteRequested() }
            }
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        onTapped: (point) => {
            // The badge answers its own taps.
            if (root.kind === "custom" && root.hovered && point.position.x > root.width - 18 && point.position.y < 18)
                return
            root.tapped()
        }
    }
}
