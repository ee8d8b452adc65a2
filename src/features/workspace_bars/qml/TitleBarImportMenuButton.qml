pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The "+" of the library title bar. It answers the pointer going down (not a full click): whoever
// places it opens the import menu at that point (window coordinates) and hands the pick to
// TitleBarImportMenuButtonActions::handlePick.
QuontaTooltip {
    id: root

    readonly property color ink: Theme.colorScheme.onSurface

    signal menuRequested(point windowPosition)

    preferBelow: true
    width: 36
    height: 32
    message: Localization.current.text("importButtonTooltip")

    Rectangle {
        objectName: "titleBarImportFace"
        x: 2
        width: 32
        height: 32
        radius: 4
        color: hover.hovered ? Colors.withAlpha(root.ink, 0.10) : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: "add"
            size: 16
            color: Colors.withAlpha(root.ink, 0.70)
        }
        HoverHandler { id: hover }
        MouseArea {
            id: press
            anchors.fill: parent
            onPressed: mouse => root.menuRequested(press.mapToItem(null, mouse.x, mouse.y))
        }
    }
}
