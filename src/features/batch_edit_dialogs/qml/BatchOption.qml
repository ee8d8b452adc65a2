import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One selectable way of editing: its icon (a check once chosen), its name and a hint.
Rectangle {
    id: option

    property bool selected: false
    property bool active: true
    property string icon
    property string title
    property string hint
    signal chosen()

    width: parent ? parent.width : 0
    height: Math.max(52, texts.implicitHeight + 20)
    radius: 10
    color: option.selected ? Colors.withAlpha(Theme.colorScheme.primary, 0.08)
                           : Colors.withAlpha(Theme.colorScheme.onSurface, hover.hovered && option.active ? 0.05 : 0.02)
    border.width: 1
    border.color: option.selected ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.onSurface, 0.12)
    Behavior on color { ColorAnimation { duration: 120 } }
    Behavior on border.color { ColorAnimation { duration: 120 } }

    MaterialIcon {
        id: glyph
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: option.selected ? "check_circle" : option.icon
        size: 20
        color: option.selected ? Theme.colorScheme.primary : Theme.current.secondaryTextColor
    }
    Column {
        id: texts
        x: 44
        width: option.width - 56
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: option.title
            color: Theme.colorScheme.onSurface
            font.family: Typography.family
            font.pixelSize: 13
            font.weight: option.selected ? Font.DemiBold : Font.Medium
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: option.hint
            color: Theme.current.secondaryTextColor
            font.family: Typography.family
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    HoverHandler { id: hover; cursorShape: option.active ? Qt.PointingHandCursor : Qt.ArrowCursor }
    TapHandler {
        enabled: option.active
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: option.chosen()
    }
}
