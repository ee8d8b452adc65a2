import QtQuick
import Quonta.Theme
import Quonta.Localization
import Quonta.Widgets

// One property the selection shares: its label and the shared value, "Multiple values" when the
// assets disagree, "Empty" when none carries it; its button opens the property's batch editor.
Rectangle {
    id: field

    property string label
    property string value
    property bool multiple: false
    property bool multiLine: false
    // The button's label ("Edit" when empty) and icon.
    property string actionLabel
    property string actionIcon: "edit"
    readonly property var texts: Localization.current
    signal edit()

    width: parent ? parent.width : 0
    height: content.height + 16
    radius: 6
    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.025)
    border.width: 0.7
    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.1)

    Column {
        id: content
        x: 10
        y: 8
        width: field.width - 30 - editButton.width
        spacing: 2
        Text {
            text: field.label
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.5)
            font.family: Typography.family
            font.pixelSize: 10
        }
        Text {
            objectName: "batchPropertyValue"
            width: content.width
            text: field.multiple ? field.texts.text("batchEditMultipleValues")
                  : field.value !== "" ? field.value : field.texts.text("batchEditEmpty")
            color: Colors.withAlpha(Theme.colorScheme.onSurface, field.multiple || field.value === "" ? 0.45 : 0.88)
            font.family: Typography.family
            font.pixelSize: 12
            font.italic: field.multiple || field.value === ""
            wrapMode: field.multiLine ? Text.Wrap : Text.NoWrap
            maximumLineCount: field.multiLine ? 3 : 1
            elide: Text.ElideRight
        }
    }

    Rectangle {
        id: editButton
        objectName: "batchPropertyEdit"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: editRow.implicitWidth + 14
        height: 26
        radius: 6
        color: Colors.withAlpha(Theme.colorScheme.primary, editHover.hovered ? 0.14 : 0.06)
        Row {
            id: editRow
            anchors.centerIn: parent
            spacing: 4
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: field.actionIcon
                size: 14
                color: Theme.colorScheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: field.actionLabel !== "" ? field.actionLabel : field.texts.text("batchPropertyEdit")
                color: Theme.colorScheme.primary
                font.family: Typography.family
                font.pixelSize: 11
                font.weight: Font.Medium
            }
        }
        HoverHandler { id: editHover; cursorShape: Qt.PointingHandCursor }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: field.edit()
        }
    }
}
