pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The editor's two modes as joined segments, one selected; drawn with rectangles, so it may sit
// in a popup.
Row {
    id: modes

    property list<string> labels
    property list<string> icons
    property int current: 0
    signal picked(int index)

    Repeater {
        model: modes.labels.length
        delegate: Rectangle {
            id: segment
            required property int index
            readonly property bool selected: modes.current === index
            objectName: "ruleEditorMode_" + index
            width: content.implicitWidth + 24
            height: 32
            radius: 16
            color: selected ? Colors.withAlpha(Theme.colorScheme.primary, 0.22) : "transparent"
            border.width: 1
            border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.6)
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: modes.icons[segment.index]
                    size: 16
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modes.labels[segment.index]
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: segment.selected ? 600 : 400
                    color: Theme.colorScheme.onSurface
                }
            }
            TapHandler { onTapped: modes.picked(segment.index) }
        }
    }
}
