import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The footer of the tag and folder pickers: what the two clicks do, and "Clear All" while
// something is chosen.
Item {
    id: legend

    property bool showClear: false
    readonly property var texts: Localization.current
    signal clearRequested()

    Row {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "mouse"
            size: 14
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.5)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: legend.texts.text("pickerLeftClick")
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.55)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: legend.texts.text("pickerRightClick")
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.55)
        }
    }
    QuontaButton {
        visible: legend.showClear
        objectName: "pickerClearAll"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        variant: QuontaButton.Variant.Text
        label: legend.texts.text("pickerClearAll")
        action: () => legend.clearRequested()
    }
}
