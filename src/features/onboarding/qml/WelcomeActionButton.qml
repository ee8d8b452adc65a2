import QtQuick
import Quonta.Widgets
import Quonta.Icons
import Quonta.Theme

// A full-width button of the greeting card: 58 high, an icon and a label of size 16.
Item {
    id: button

    property string label
    property string icon
    property bool primary: false
    property var scheme
    signal clicked()

    readonly property color background: primary ? scheme.primary
        : Qt.rgba(scheme.surfaceContainerHighest.r, scheme.surfaceContainerHighest.g, scheme.surfaceContainerHighest.b, 0.88)
    readonly property color foreground: primary ? scheme.onPrimary : scheme.onSurface
    readonly property color outline: primary
        ? Qt.rgba(scheme.onPrimary.r, scheme.onPrimary.g, scheme.onPrimary.b, 0.14)
        : Qt.rgba(scheme.outlineVariant.r, scheme.outlineVariant.g, scheme.outlineVariant.b, 0.65)

    implicitHeight: 58
    height: 58
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()

    BoxShadow {
        visible: button.primary
        color: Qt.rgba(button.scheme.primary.r, button.scheme.primary.g, button.scheme.primary.b, 0.34)
        offsetY: 4
        blur: 14
        radius: 18
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: button.background
        border.width: 1
        border.color: button.outline
        antialiasing: true
        Rectangle {
            // The hover and press layer.
            anchors.fill: parent
            radius: 18
            color: button.foreground
            opacity: tap.pressed ? 0.12 : hover.hovered ? 0.08 : 0
        }
    }
    // The keyboard focus ring (a click does not give these buttons focus, Tab does), outside the
    // button so it reads on the primary colour as well.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -4
        radius: 22
        color: "transparent"
        border.width: 2
        border.color: button.scheme.primary
        visible: button.activeFocus
        antialiasing: true
    }
    Row {
        anchors.centerIn: parent
        spacing: 10
        QuontaIcon {
            anchors.verticalCenter: parent.verticalCenter
            iconId: "ui:" + button.icon
            size: 20
            color: button.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: button.foreground
            font.family: Typography.family
            font.pixelSize: Typography.title
            font.weight: 600
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { id: tap; onTapped: button.clicked() }
}
