import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A tag of the popup's grid: a check when selected, the name and the asset count; the
// keyboard highlight draws a 2 px border whatever else holds; a disabled tag ignores the pointer.
Rectangle {
    id: chip

    property var tagData: ({})
    signal picked(bool control)
    readonly property var scheme: Theme.colorScheme
    readonly property bool selected: tagData.selected === true
    readonly property bool disabled: tagData.disabled === true
    readonly property bool hovered: hover.hovered && !disabled

    objectName: "tagChip_" + tagData.id
    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 8
    radius: 4
    opacity: disabled ? 0.4 : 1
    color: selected ? (hovered ? Colors.withAlpha(scheme.primary, 0.9) : scheme.primary)
         : hovered ? Colors.withAlpha(scheme.surfaceContainerHighest, Theme.isDark ? 0.8 : 0.15)
         : scheme.surfaceContainerHighest
    border.width: tagData.highlighted ? 2 : hovered && !selected ? 1 : 0
    border.color: tagData.highlighted ? scheme.onSurface : Colors.withAlpha(scheme.outline, 0.5)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        MaterialIcon { visible: chip.selected; anchors.verticalCenter: parent.verticalCenter; name: "check"; size: 12; color: chip.scheme.onPrimary }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.tagData.name || ""
            width: Math.min(implicitWidth, 220)
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 12
            color: chip.selected ? chip.scheme.onPrimary : chip.scheme.onSurface
        }
        Text {
            visible: (chip.tagData.count || 0) > 0
            anchors.verticalCenter: parent.verticalCenter
            text: chip.tagData.count || ""
            font.family: Typography.family
            font.pixelSize: 10
            color: chip.selected ? Colors.withAlpha(chip.scheme.onPrimary, 0.7) : chip.scheme.onSurfaceVariant
        }
    }
    HoverHandler { id: hover; enabled: !chip.disabled; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: !chip.disabled; onTapped: (point) => chip.picked(point.modifiers & Qt.ControlModifier) }
}
