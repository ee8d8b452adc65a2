pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A column of large option rows, one per item, the row whose value equals `value` selected.
// The list keeps no selection of its own: a tap calls `changed` with the row's value (also for
// the row already selected) and the owner passes the new `value`.
Item {
    id: root

    property list<QuontaChoiceItem> items
    property var value
    property real maxWidth: 440
    property real availableWidth: parent ? parent.width : maxWidth

    signal changed(var value)

    readonly property var scheme: Theme.colorScheme
    readonly property real limit: Math.min(availableWidth > 0 ? availableWidth : maxWidth, maxWidth)
    readonly property color restingColor: scheme.surfaceContainerHighest.a > 0 ? scheme.surfaceContainerHighest : scheme.surface
    readonly property color outlineColor: scheme.outlineVariant.a > 0 ? scheme.outlineVariant : scheme.onBackground
    readonly property color idleIndicator: scheme.onSurfaceVariant.a > 0 ? scheme.onSurfaceVariant : scheme.onSurface
    readonly property int duration: QuontaMotion.durationOf(150)

    implicitWidth: limit
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.limit
        spacing: 8

        Repeater {
            model: root.items
            delegate: Rectangle {
                id: row
                required property QuontaChoiceItem modelData
                required property int index
                readonly property bool selected: modelData.value === root.value
                readonly property color foreground: selected ? root.scheme.primary : root.scheme.onSurface

                objectName: "choiceRow_" + index
                width: column.width
                height: Math.max(52, content.implicitHeight + 20)
                radius: 10
                color: selected ? Colors.withAlpha(root.scheme.primary, 0.12) : Colors.withAlpha(root.restingColor, 0.42)
                border.width: 1
                border.color: selected ? Colors.withAlpha(root.scheme.primary, 0.52) : root.outlineColor
                antialiasing: true
                Behavior on color { ColorAnimation { duration: root.duration; easing.type: Easing.OutCubic } }
                Behavior on border.color { ColorAnimation { duration: root.duration; easing.type: Easing.OutCubic } }

                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: root.changed(row.modelData.value)
                Keys.onSpacePressed: root.changed(row.modelData.value)
                Keys.onReturnPressed: root.changed(row.modelData.value)

                Item {
                    id: content
                    x: 14
                    y: 10
                    width: row.width - 28
                    height: row.height - 20
                    implicitHeight: Math.max(icon.implicitHeight, label.implicitHeight, indicator.implicitHeight)

                    MaterialIcon {
                        id: icon
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.modelData.icon
                        size: 18
                        color: row.foreground
                    }
                    Text {
                        id: label
                        objectName: "choiceLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        x: icon.width + 12
                        width: content.width - x - 12 - indicator.width
                        text: row.modelData.label
                        wrapMode: Text.Wrap
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        font.weight: row.selected ? 600 : 500
                        color: row.foreground
                    }
                    MaterialIcon {
                        id: indicator
                        objectName: "choiceIndicator"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.selected ? "check_circle" : "radio_button_unchecked"
                        size: 19
                        color: row.selected ? root.scheme.primary : root.idleIndicator
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.changed(row.modelData.value) }
            }
        }
    }
}
