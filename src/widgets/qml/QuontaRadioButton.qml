pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// A radio button drawn in the theme's colours: the stock one is a white disc on the dark glass.
RadioButton {
    id: radio
    readonly property var scheme: Theme.colorScheme

    spacing: 8
    font.family: Typography.family
    font.pixelSize: Typography.body
    indicator: Rectangle {
        x: radio.leftPadding
        y: radio.topPadding + (radio.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: radio.checked || radio.visualFocus ? radio.scheme.primary : radio.scheme.outline
        opacity: radio.enabled ? 1 : 0.4
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            visible: radio.checked
            color: radio.scheme.primary
        }
    }
    contentItem: Text {
        leftPadding: radio.indicator.width + (radio.text.length > 0 ? radio.spacing : 0)
        text: radio.text
        font: radio.font
        color: radio.scheme.onSurface
        opacity: radio.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
    }
}
