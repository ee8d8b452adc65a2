import QtQuick
import QtQuick.Shapes
import Quonta.Theme

// One line of a menu opened at the pointer: an optional check, the label, and a trailing remove
// action or the submenu's arrow. picked(id) with the row's id, or the remove action's.
Rectangle {
    id: row
    objectName: "pointerMenuRow"

    property string itemId
    property string label
    property bool checked: false
    property string forgetId              // empty: no forget action
    property bool submenu: false
    readonly property bool hovered: area.containsMouse || forgetButton.hovered
    readonly property color textColor: Theme.current.primaryTextColor
    readonly property real naturalWidth: 10 + (checked ? 26 : 0) + labelText.implicitWidth + 16
                                         + (forgetId !== "" ? 28 : 0) + (submenu ? 20 : 0)
    signal picked(string id)

    width: parent ? parent.width : 0
    height: 36
    radius: 6
    color: {
        if (!enabled || !hovered)
            return "transparent"
        const c = Theme.tokens.selectionColor
        return Qt.rgba(c.r, c.g, c.b, 0.15)
    }

    WindowShape {
        visible: row.checked
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        layer.enabled: true
        layer.samples: 4
        // qmllint disable unqualified
        sourceComponent: Shape {
            ShapePath {
                strokeColor: Colors.success
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 2.5; startY: 8.5
                PathLine { x: 6.5; y: 12.5 }
                PathLine { x: 13.5; y: 4 }
            }
        }
        // qmllint enable unqualified
    }
    Text {
        id: labelText
        x: row.checked ? 36 : 10
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - x - 10 - (row.forgetId !== "" ? 28 : 0) - (row.submenu ? 20 : 0)
        text: row.label
        elide: Text.ElideRight
        color: row.textColor
        opacity: row.enabled ? 1 : 0.45
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
    }
    WindowShape {
        visible: row.submenu
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 10
        height: 10
        layer.enabled: true
        layer.samples: 4
        // qmllint disable unqualified
        sourceComponent: Shape {
            ShapePath {
                strokeColor: row.textColor
                strokeWidth: 1.6
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: 3; startY: 1
                PathLine { x: 7; y: 5 }
                PathLine { x: 3; y: 9 }
            }
        }
        // qmllint enable unqualified
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.picked(row.itemId)
    }
    Rectangle {
        id: forgetButton
        objectName: "libraryMenuForget"
        readonly property string itemId: row.forgetId
        readonly property bool hovered: forgetMouse.containsMouse
        visible: row.forgetId !== ""
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        radius: 12
        color: hovered ? Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.12) : "transparent"
        WindowShape {
            anchors.centerIn: parent
            width: 10
            height: 10
            layer.enabled: true
            layer.samples: 4
            // qmllint disable unqualified
            sourceComponent: Shape {
                ShapePath {
                    strokeColor: Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, forgetButton.hovered ? 1 : 0.6)
                    strokeWidth: 1.6
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    startX: 1; startY: 1
                    PathLine { x: 9; y: 9 }
                    PathMove { x: 9; y: 1 }
                    PathLine { x: 1; y: 9 }
                }
            }
            // qmllint enable unqualified
        }
        MouseArea {
            id: forgetMouse
            anchors.fill: parent
            hoverEnabled: true
            enabled: forgetButton.visible
            cursorShape: Qt.PointingHandCursor
            onClicked: row.picked(row.forgetId)
        }
    }
}
