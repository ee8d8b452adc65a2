import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One tag of the Tags section, light or solid in the tag's colour (the primary colour without
// one); a cut name shows in full as a tooltip, " (Mixed)" for a tag on some of a selection.
Rectangle {
    id: chip

    property string tagId
    property string name
    property color tagColor: Theme.colorScheme.primary
    property bool starred: false
    property bool mixed: false
    property bool solid: false
    property bool removable: false
    property string mixedSuffix: " (Mixed)"
    signal removeRequested()
    signal menuRequested(point position)

    readonly property bool hovered: hover.hovered
    readonly property string label: name + (mixed ? mixedSuffix : "")
    readonly property color strength: mixed ? Colors.withAlpha(tagColor, 0.5) : tagColor
    readonly property color solidFill: hovered ? Qt.tint(strength, Qt.rgba(1, 1, 1, 0.15)) : strength
    readonly property bool lightFill: (0.2126 * solidFill.r + 0.7152 * solidFill.g + 0.0722 * solidFill.b) > 0.5
    readonly property color baseText: Theme.isDark ? Theme.colorScheme.onSurfaceVariant : Theme.colorScheme.onSurface
    readonly property real blend: Theme.isDark ? (hovered ? 0.40 : 0.25) : (hovered ? 0.35 : 0.20)
    readonly property color textColor: solid ? (lightFill ? Qt.rgba(0, 0, 0, 0.87) : "white")
                                             : Qt.rgba(baseText.r + (tagColor.r - baseText.r) * blend,
                                                       baseText.g + (tagColor.g - baseText.g) * blend,
                                                       baseText.b + (tagColor.b - baseText.b) * blend, 1)

    objectName: "tagChip_" + tagId
    implicitHeight: 24
    implicitWidth: Math.min(row.implicitWidth + 12, maxWidth)
    property real maxWidth: 260
    radius: 6
    color: solid ? strength : Colors.withAlpha(strength, Theme.isDark ? 0.05 : 0.03)
    border.width: 1
    border.color: solid ? (mixed ? Colors.withAlpha(textColor, 0.3) : lightFill ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(1, 1, 1, 0.1))
                        : Colors.withAlpha(tagColor, mixed ? 0.3 : hovered ? 0.2 : 0.12)
    // Only the hover fades: a chip refilled with another tag takes its colour at once.
    states: State {
        when: chip.hovered
        PropertyChanges {
            target: chip
            color: chip.solid ? chip.solidFill : Colors.withAlpha(chip.strength, Theme.isDark ? 0.12 : 0.08)
        }
    }
    transitions: Transition { ColorAnimation { property: "color"; duration: 150 } }

    QuontaTooltip {
        anchors.fill: parent
        preferBelow: true
        message: text.truncated ? chip.label : ""
    }
    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        MaterialIcon {
            visible: chip.starred
            anchors.verticalCenter: parent.verticalCenter
            name: "star"
            size: 12
            color: chip.solid ? Colors.withAlpha(chip.textColor, 0.9) : Colors.amber
        }
        Text {
            id: text
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.maxWidth - 12 - (chip.starred ? 16 : 0) - (chip.removable ? 20 : 0) - 4)
            text: chip.label
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 12
            font.weight: chip.solid ? Font.DemiBold : Font.Medium
            color: chip.textColor
        }
        Rectangle {
            visible: chip.removable
            objectName: "removeTag_" + chip.tagId
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 4
            color: removeHover.hovered ? Colors.withAlpha(chip.solid ? chip.textColor : chip.tagColor, 0.2) : "transparent"
            MaterialIcon { anchors.centerIn: parent; name: "close"; size: 12; color: Colors.withAlpha(chip.textColor, 0.8) }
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
