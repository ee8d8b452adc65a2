import QtQuick
import Quonta.Theme
import Quonta.Localization

// One local plug-in package: its picture, name, publisher and version, its state, and how many
// capabilities it contributes. A click selects it, a right click also opens its menu.
Rectangle {
    id: card

    property string identity
    property string title
    property string subtitle
    property string stateLabel
    property bool enabled
    property bool attention
    property int capabilities
    property string iconDataUri

    signal menuRequested(point position)
    signal selected()

    readonly property var texts: Localization.current

    radius: 14
    color: Theme.colorScheme.surfaceContainerHighest
    border.width: 1
    border.color: Theme.colorScheme.outlineVariant

    Row {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 14
        PluginIcon {
            dataUri: card.iconDataUri
            size: 52
        }
        Column {
            width: parent.width - 66
            spacing: 4
            Text {
                objectName: "extensionCardTitle"
                width: parent.width
                text: card.title
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.subtitle
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Text {
                width: parent.width
                text: card.subtitle
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
    }
    Row {
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        spacing: 10
        Rectangle {
            height: stateText.implicitHeight + 6
            width: stateText.implicitWidth + 16
            radius: height / 2
            color: Colors.withAlpha(card.attention ? Theme.colorScheme.error : card.enabled ? Theme.colorScheme.primary
                                                                                              : Theme.colorScheme.onSurface, 0.16)
            Text {
                id: stateText
                objectName: "extensionCardState"
                anchors.centerIn: parent
                text: card.stateLabel
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: card.attention ? Theme.colorScheme.error : card.enabled ? Theme.colorScheme.primary : Theme.colorScheme.onSurfaceVariant
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: card.texts.select("automationWorkspaceLabel", card.capabilities === 1 ? "capabilityOne" : "capabilityCount", {"count": card.capabilities})
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            card.selected()
            if (mouse.button === Qt.RightButton)
                card.menuRequested(card.mapToItem(null, mouse.x, mouse.y))
        }
    }
}
