pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets

// A check box drawn in the theme's colours: the stock one is a white square on the dark glass.
CheckBox {
    id: box
    readonly property var scheme: Theme.colorScheme

    spacing: 8
    font.family: Typography.family
    font.pixelSize: Typography.body
    indicator: Rectangle {
        x: box.leftPadding
        y: box.topPadding + (box.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        radius: 4
        color: box.checked ? box.scheme.primary : "transparent"
        border.width: box.checked ? 0 : 2
        border.color: box.visualFocus ? box.scheme.primary : box.scheme.outline
        opacity: box.enabled ? 1 : 0.4
        MaterialIcon {
            anchors.centerIn: parent
            visible: box.checked
            name: "check"
            size: 16
            color: box.scheme.onPrimary
        }
    }
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        font: box.font
        color: box.scheme.onSurface
        opacity: box.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
