import QtQuick

// A soft box shadow behind a rounded box of the parent's size: grown by `spread`, moved by the
// offset and faded over `blur`. Drawn as a few widening rings so it works on every scene graph.
Item {
    id: root

    property color color: Qt.rgba(0, 0, 0, 0.3)
    property real blur: 0
    property real spread: 0
    property real offsetX: 0
    property real offsetY: 0
    property real radius: 0

    readonly property int steps: blur > 0 ? 6 : 1

    anchors.fill: parent
    anchors.leftMargin: -spread + offsetX
    anchors.rightMargin: -spread - offsetX
    anchors.topMargin: -spread + offsetY
    anchors.bottomMargin: -spread - offsetY

    Repeater {
        model: root.steps
        Rectangle {
            required property int index
            // Rings from the inner edge of the blur to its outer edge, each adding a share.
            readonly property real grow: root.steps > 1 ? (index / (root.steps - 1) - 0.5) * root.blur : 0
            x: -grow
            y: -grow
            width: root.width + 2 * grow
            height: root.height + 2 * grow
            radius: Math.max(0, root.radius + root.spread + grow)
            color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a / root.steps)
            antialiasing: true
        }
    }
}
