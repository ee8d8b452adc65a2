import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One folder of the Folders section, tinted with the folder's colour: a tap opens the folder
// in the grid, a right click its menu; the full path as tooltip; faded for a folder only some
// of a selection is in.
Rectangle {
    id: chip

    property string folderId
    property string name
    property string path
    property var argb: undefined
    property bool partial: false
    property bool removable: false
    signal openRequested()
    signal removeRequested()
    signal menuRequested(point position)

    readonly property bool hovered: hover.hovered
    readonly property color base: argb !== undefined && argb !== null
        ? Qt.rgba(((argb >> 16) & 255) / 255, ((argb >> 8) & 255) / 255, (argb & 255) / 255, 1)
        : Theme.colorScheme.secondary
    readonly property color ink: Theme.isDark ? Qt.tint(base, Qt.rgba(1, 1, 1, 0.2)) : Qt.tint(base, Qt.rgba(0, 0, 0, 0.2))

    objectName: "folderChip_" + folderId
    implicitWidth: row.implicitWidth + 12
    implicitHeight: 24
    radius: 6
    color: Colors.withAlpha(base, partial ? (Theme.isDark ? 0.09 : 0.045) : (Theme.isDark ? 0.15 : 0.08))
    border.width: 1
    border.color: Colors.withAlpha(base, hovered ? 0.5 : partial ? 0.2 : 0.3)
    // Only the hover fades: a chip refilled with another folder takes its colour at once.
    states: State {
        when: chip.hovered
        PropertyChanges { target: chip; color: Colors.withAlpha(chip.base, Theme.isDark ? 0.25 : 0.15) }
    }
    transitions: Transition { ColorAnimation { property: "color"; duration: 150 } }

    QuontaTooltip {
        anchors.fill: parent
        preferBelow: true
        message: chip.path
    }
    Row {
        id: row
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "folder"
            size: 14
            color: Colors.withAlpha(chip.ink, chip.partial ? 0.52 : 0.8)
            TapHandler { onTapped: chip.openRequested() }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.name
            font.family: Typography.family
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Colors.withAlpha(chip.ink, chip.partial ? 0.65 : 1)
            TapHandler { onTapped: chip.openRequested() }
        }
        Rectangle {
            visible: chip.partial
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13; radius: 6.5
            color: Colors.withAlpha(Theme.colorScheme.surface, 0.7)
            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.14)
            MaterialIcon { anchors.centerIn: parent; name: "remove"; size: 9; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.62) }
        }
        Rectangle {
            visible: chip.removable
            objectName: "removeFolder_" + chip.folderId
            anchors.verticalCenter: parent.verticalCenter
            width: 16; height: 16; radius: 4
            color: removeHover.hovered ? Colors.withAlpha(chip.ink, 0.2) : "transparent"
            MaterialIcon { anchors.centerIn: parent; name: "close"; size: 12; color: Colors.withAlpha(chip.ink, 0.8) }
            HoverHandler { id: removeHover }
            TapHandler { onTapped: chip.removeRequested() }
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => chip.menuRequested(point.scenePosition)
    }
}
