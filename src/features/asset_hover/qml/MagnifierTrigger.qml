import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The round button in the card's bottom-right corner (a magnifier, or a note for a sound), over a blurred backdrop. It grows in
// when first shown and swells a little while the pointer is on it.
Item {
    id: trigger
    objectName: "magnifierTrigger"

    property real buttonWidth: 0
    property real bottomOffset: 0
    // What the blur samples: the card under the button.
    property Item backdrop: null
    property string iconName: "zoom_in"
    readonly property real spacing: Math.min(8, Math.max(4, buttonWidth * 0.02))
    readonly property real iconSize: Math.min(20, Math.max(12, buttonWidth * 0.035))
    readonly property bool hovered: hoverArea.containsMouse

    signal entered(point windowPosition)
    signal exited()

    width: iconSize + 2 * spacing
    height: width
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.rightMargin: spacing
    anchors.bottomMargin: spacing + bottomOffset

    property real entrance
    NumberAnimation on entrance { from: 0; to: 1; duration: QuontaMotion.durationOf(200) }

    Item {
        id: face
        anchors.fill: parent
        opacity: trigger.entrance * trigger.entrance // ease-in
        scale: (trigger.hovered ? 1.1 : 1) * growth.value
        Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(150); easing.type: Easing.OutQuad } }

        QtObject {
            id: growth
            // Ease-out-back of the entrance: a small overshoot before it settles at 1.
            readonly property real value: {
                const t = trigger.entrance - 1
                const s = 1.70158
                return 1 + (s + 1) * t * t * t + s * t * t
            }
        }

        BackdropBlur {
            anchors.fill: parent
            source: trigger.backdrop
            sigma: 10
            radius: width / 2
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.3)
            border.width: 1.5
            border.color: Qt.rgba(1, 1, 1, 0.2)
        }
        MaterialIcon {
            anchors.centerIn: parent
            name: trigger.iconName
            size: trigger.iconSize
            color: Qt.rgba(1, 1, 1, 0.9)
        }
    }

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
        onEntered: {
            const p = mapToItem(null, mouseX, mouseY)
            trigger.entered(Qt.point(p.x, p.y))
        }
        onExited: trigger.exited()
    }
}
