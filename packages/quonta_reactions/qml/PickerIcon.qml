pragma ComponentBehavior: Bound
import QtQuick

// The few line icons the picker draws, built from rounded bars and discs on a 24-unit grid:
// "search", "close", "minus", "check" and the outlined smiley.
Item {
    id: root

    property string name
    property real size: 24
    property color color: "black"
    readonly property real unit: size / 24

    width: size
    height: size

    component Bar: Rectangle {
        property real x1
        property real y1
        property real x2
        property real y2
        property real thickness: 2
        height: thickness * root.unit
        width: Math.hypot(x2 - x1, y2 - y1) * root.unit + height
        radius: height / 2
        color: root.color
        antialiasing: true
        x: ((x1 + x2) / 2) * root.unit - width / 2
        y: ((y1 + y2) / 2) * root.unit - height / 2
        rotation: Math.atan2(y2 - y1, x2 - x1) * 180 / Math.PI
    }
    component Ring: Rectangle {
        property real cx
        property real cy
        property real r
        property real thickness: 2
        x: (cx - r) * root.unit
        y: (cy - r) * root.unit
        width: 2 * r * root.unit
        height: width
        radius: width / 2
        color: "transparent"
        border.width: thickness * root.unit
        border.color: root.color
        antialiasing: true
    }
    component Dot: Rectangle {
        property real cx
        property real cy
        property real r
        x: (cx - r) * root.unit
        y: (cy - r) * root.unit
        width: 2 * r * root.unit
        height: width
        radius: width / 2
        color: root.color
        antialiasing: true
    }

    Item {
        anchors.fill: parent
        visible: root.name === "search"
        Ring { cx: 10; cy: 10; r: 6; thickness: 2 }
        Bar { x1: 14.6; y1: 14.6; x2: 19.5; y2: 19.5; thickness: 2.2 }
    }
    Item {
        anchors.fill: parent
        visible: root.name === "close"
        Bar { x1: 6.5; y1: 6.5; x2: 17.5; y2: 17.5 }
        Bar { x1: 17.5; y1: 6.5; x2: 6.5; y2: 17.5 }
    }
    Item {
        anchors.fill: parent
        visible: root.name === "minus"
        Bar { x1: 5.5; y1: 12; x2: 18.5; y2: 12; thickness: 2.4 }
    }
    Item {
        anchors.fill: parent
        visible: root.name === "check"
        Bar { x1: 5; y1: 12.6; x2: 9.4; y2: 17; thickness: 2.2 }
        Bar { x1: 9.4; y1: 17; x2: 19.4; y2: 7; thickness: 2.2 }
    }
    Item {
        anchors.fill: parent
        visible: root.name === "smiley"
        Ring { cx: 12; cy: 12; r: 9.5; thickness: 1.9 }
        Dot { cx: 8.6; cy: 9.6; r: 1.5 }
        Dot { cx: 15.4; cy: 9.6; r: 1.5 }
        // The mouth: the lower part of a disc.
        Item {
            x: 6.5 * root.unit
            y: 13.8 * root.unit
            width: 11 * root.unit
            height: 3.8 * root.unit
            clip: true
            Rectangle {
                x: 0.3 * root.unit
                y: -2.1 * root.unit
                width: 10.4 * root.unit
                height: width
                radius: width / 2
                color: root.color
                antialiasing: true
            }
        }
    }
}
