pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme

// The rail's tab switch: a pill with one equal segment per tab; the selected one filled. A
// segment reads its label, then its count when above 0 ("Linked 3").
Rectangle {
    id: bar

    // [{kind, label, count}]
    property var tabs: []
    property string selected
    signal picked(string kind)

    height: 32
    radius: height / 2
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.05)
    border.width: 0.8
    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.08)

    Row {
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            // By count, so a tab's new count (its read coming in) updates its segment in place:
            // rebuilt segments would drop a click that was under way.
            model: bar.tabs.length
            delegate: Rectangle {
                id: segment
                required property int index
                readonly property var modelData: bar.tabs[index] ?? ({ kind: "", label: "", count: 0 })
                readonly property bool current: segment.modelData.kind === bar.selected
                objectName: "contextRailTab_" + segment.modelData.kind
                width: (bar.width - 6) / Math.max(1, bar.tabs.length)
                height: bar.height - 6
                radius: height / 2
                color: segment.current ? Colors.withAlpha(Theme.colorScheme.primary, 0.22) : "transparent"
                border.width: segment.current ? 0.8 : 0
                border.color: Colors.withAlpha(Theme.colorScheme.primary, 0.45)
                Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(160) } }
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 12
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: segment.modelData.label + (segment.modelData.count > 0 ? " " + segment.modelData.count : "")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    font.bold: true
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, segment.current ? 0.95 : 0.55)
                }
                TapHandler { onTapped: bar.picked(segment.modelData.kind) }
            }
        }
    }
}
