import QtQuick

// A pill-shaped filter chip; the check mark shows only while it is selected.
Item {
    id: root

    property string label
    property bool selected: false
    // Qt 6.4 describes Qt.application to qmllint without the font QtQuick gives it at run time.
    property string fontFamily: Qt.application.font.family // qmllint disable type
    property color outlineColor: "#1AFFFFFF"
    property color selectedColor: "#38BDF8"
    property color textColor: "#FFFFFF"

    signal tapped()

    implicitHeight: 32
    implicitWidth: content.implicitWidth + 24
    height: implicitHeight
    width: implicitWidth

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: root.selected ? Qt.rgba(root.selectedColor.r, root.selectedColor.g, root.selectedColor.b, 0.22)
                             : area.containsMouse ? Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.06)
                                                  : "transparent"
        border.width: 1
        border.color: Qt.rgba(root.outlineColor.r, root.outlineColor.g, root.outlineColor.b, root.outlineColor.a * 0.7)
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        PickerIcon {
            visible: root.selected
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 18
            color: root.textColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font.family: root.fontFamily
            font.pixelSize: 14
            font.weight: 500
            color: root.textColor
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
