import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The activity bar's tooltip: the label on one line in a small rounded bubble with a soft
// shadow. It never takes the pointer.
Item {
    id: bubble

    property string label

    objectName: "activityTooltipBubble"
    z: 10000
    enabled: false
    width: Math.min(240, line.implicitWidth + 18)
    height: line.implicitHeight + 10

    BoxShadow {
        color: Colors.shade(0.28)
        blur: 10
        offsetY: 3
        radius: 6
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Colors.withAlpha(Theme.colorScheme.surface, 0.98)
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.18)
    }
    Text {
        id: line
        x: 9
        y: 5
        width: bubble.width - 18
        text: bubble.label
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Typography.family
        font.pixelSize: 12
        color: Theme.colorScheme.onSurface
    }
}
