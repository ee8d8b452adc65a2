pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets

// The media rail's mode: "Context" or "Tools" (the same words in every language), chosen from
// a menu 6 below the button. `chosen` carries the mode picked (0 context, 1 tools).
Item {
    id: selector
    objectName: "mediaRailModeSelector"
    property int mode: 0
    signal chosen(int mode)

    implicitWidth: face.width
    implicitHeight: 32

    readonly property var modes: [
        { label: "Context", icon: "dashboard" },
        { label: "Tools", icon: "handyman" }
    ]

    Rectangle {
        id: face
        width: row.width + 16
        height: 32
        radius: 8
        color: area.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
        Row {
            id: row
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: selector.modes[selector.mode].icon
                size: 18
                color: Theme.colorScheme.onSurface
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: selector.modes[selector.mode].label
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_drop_down"
                size: 18
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: menu.popup(face, 0, face.height + 6)
        }
        QuontaTooltip {
            anchors.fill: parent
            message: "Switch media rail"
        }
    }

    Menu {
        id: menu
        objectName: "mediaRailModeMenu"
        Repeater {
            model: selector.modes.length
            MenuItem {
                id: entry
                required property int index
                objectName: "mediaRailMode_" + index
                height: 48
                text: selector.modes[index].label
                icon.name: selector.modes[index].icon
                onTriggered: selector.chosen(entry.index)
            }
        }
    }
}
