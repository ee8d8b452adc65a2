import QtQuick
import Quonta.Theme
import Quonta.Localization

// Under a plug-in action: the exact capability it is bound to, its risk and permissions, and,
// when that capability may not run here, that the rule keeps it but will not run it.
Column {
    id: status

    property bool available: true
    property string binding
    property string detail
    readonly property var texts: Localization.current

    objectName: "pluginActionStatus"
    spacing: 2
    Text {
        objectName: "pluginActionUnavailable"
        visible: !status.available
        width: parent.width
        wrapMode: Text.Wrap
        text: status.texts.select("automationEditorLabel", "pluginUnavailable")
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.error
    }
    Text {
        width: parent.width
        elide: Text.ElideRight
        text: status.binding
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
    }
    Text {
        visible: status.detail !== ""
        width: parent.width
        elide: Text.ElideRight
        text: status.detail
        font.family: Typography.family
        font.pixelSize: Typography.small
        color: Theme.colorScheme.onSurfaceVariant
    }
}
