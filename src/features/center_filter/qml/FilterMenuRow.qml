import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One 48 px row of a quick menu: an icon, its text, and a check at the end when it is chosen.
HoverBox {
    id: row

    property string icon
    property color iconColor: Theme.colorScheme.onSurface
    property bool iconOutlined: false
    property string text
    property bool checked: false
    property real fontSize: Typography.bodyLarge
    signal activated()

    width: parent ? parent.width : 200
    height: 48
    borderRadius: 8
    tapAction: () => row.activated()

    MaterialIcon {
        id: lead
        x: 14
        visible: row.icon !== ""
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        outlined: row.iconOutlined
        size: 18
        color: row.iconColor
    }
    Text {
        x: row.icon !== "" ? lead.x + 18 + 8 : 14
        width: row.width - x - 36
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        elide: Text.ElideRight
        font.family: Typography.family
        font.pixelSize: row.fontSize
        font.weight: row.checked ? 600 : 400
        color: row.checked ? Theme.colorScheme.primary : Theme.colorScheme.onSurface
    }
    MaterialIcon {
        visible: row.checked
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        size: 16
        color: Theme.colorScheme.primary
    }
}
