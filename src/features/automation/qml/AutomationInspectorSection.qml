pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One section of a rule's inspector: an icon and a title over its lines, numbered "1.", "2.", …
// when the order matters.
Rectangle {
    id: section

    property string icon
    property string title
    property var lines: []
    property bool numbered: false

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: Colors.withAlpha(Theme.colorScheme.surfaceContainer, 0.72)

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        Row {
            spacing: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: section.icon
                size: 18
                color: Theme.colorScheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
        }
        Repeater {
            model: section.lines
            Row {
                id: line
                required property string modelData
                required property int index
                width: column.width
                visible: modelData !== ""
                Text {
                    visible: section.numbered
                    width: 24
                    text: (line.index + 1) + "."
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 700
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    objectName: "automationInspectorLine"
                    width: parent.width - (section.numbered ? 24 : 0)
                    text: line.modelData
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
        }
    }
}
