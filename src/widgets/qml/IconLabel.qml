import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A button's content: a Material icon, or a small spinner while `busy`, then its label, in the
// button's foreground colour. Set as a QuontaButton's child.
Row {
    id: content

    property string icon
    property real iconSize: 16
    property string text
    property bool busy: false
    property color color: Theme.colorScheme.onPrimary

    anchors.centerIn: parent
    spacing: 8

    MaterialIcon {
        objectName: "iconLabelIcon"
        visible: !content.busy
        anchors.verticalCenter: parent.verticalCenter
        name: content.icon
        size: content.iconSize
        color: content.color
    }
    QuontaBusyIndicator {
        objectName: "iconLabelSpinner"
        visible: content.busy
        running: content.busy
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        padding: 0
        palette.dark: content.color
    }
    Text {
        objectName: "iconLabelText"
        anchors.verticalCenter: parent.verticalCenter
        text: content.text
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
        font.weight: 600
        color: content.color
    }
}
