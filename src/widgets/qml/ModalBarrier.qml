import QtQuick
import Quonta.Widgets

// The barrier under a dialog or a popup: it dims what is behind and takes every pointer event,
// on its panel and around it, so no card or button behind the dialog sees a click, a wheel turn
// or the hover. The press is taken exclusively: views behind keep their pointer handlers, which
// would otherwise get the press as well once a control of the dialog had taken it passively.
// Its keyboard goes to the dialog too (ModalLayer). `tapped` says where a click landed, for a
// dialog that closes on a click beside its panel.
ModalLayer {
    id: root

    property alias color: fill.color

    signal tapped(point position)

    anchors.fill: parent

    Rectangle {
        id: fill
        anchors.fill: parent
        color: "transparent"
    }
    // Hover and the wheel only: a press it took would never reach the tap handler below.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => wheel.accepted = true
    }
    HoverHandler {
        blocking: true
    }
    TapHandler {
        acceptedButtons: Qt.AllButtons
        gesturePolicy: TapHandler.WithinBounds
        // Never from a control that took the press for itself, and the panel's drags may take it.
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onTapped: (eventPoint, button) => root.tapped(eventPoint.position)
    }
}
