pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// One local plug-in package: a band in its first capability's accent with its picture and state,
// its name, id, publisher and version, what it does, then a tile for each capability it
// contributes. A click selects it, a right click also opens its menu, a tile asks for that
// capability's details.
Rectangle {
    id: card

    property string identity
    property string title
    property string pluginId
    property string subtitle
    property string description
    property string stateLabel
    property bool enabled
    property bool attention
    property bool selected
    property var capabilities: []
    property string iconDataUri

    signal menuRequested(point position)
    signal selectRequested()
    signal capabilityTapped(string id)

    readonly property var texts: Localization.current
    readonly property color accent: capabilities.length > 0 ? Colors.mix(capabilities[0].accentBase, Theme.colorScheme.primary, 0.18)
                                                            : Theme.colorScheme.primary

    radius: 16
    color: Theme.colorScheme.surfaceContainerHighest
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
    clip: true

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            card.selectRequested()
            if (mouse.button === Qt.RightButton)
                card.menuRequested(card.mapToItem(null, mouse.x, mouse.y))
        }
    }

    Rectangle {
        id: band
        x: card.border.width
        y: card.border.width
        width: parent.width - 2 * card.border.width
        height: 86
        radius: card.radius - card.border.width
        color: Qt.tint(card.color, Colors.withAlpha(card.accent, 0.22))
        // Square at the bottom, where the body begins.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        PluginIcon {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            dataUri: card.iconDataUri
            size: 62
        }
        Rectangle {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            height: stateText.implicitHeight + 8
            width: stateText.implicitWidth + 18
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
                font.weight: 600
                color: card.attention ? Theme.colorScheme.error : card.enabled ? Theme.colorScheme.primary : Theme.colorScheme.onSurfaceVariant
            }
        }
    }

    Column {
        x: 16
        anchors.top: band.bottom
        anchors.topMargin: 12
        width: parent.width - 32
        spacing: 3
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
            text: card.pluginId
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            width: parent.width
            text: card.subtitle
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            objectName: "extensionCardDescription"
            width: parent.width
            topPadding: 4
            text: card.description
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurface
        }
        Text {
            topPadding: 8
            bottomPadding: 4
            text: card.texts.select("automationWorkspaceLabel", "inspCapabilities")
            font.family: Typography.family
            font.pixelSize: Typography.small
            font.weight: 600
            color: Theme.colorScheme.onSurfaceVariant
        }
        // A row of tiles; a package of many scrolls it sideways, so every card keeps its height.
        ListView {
            id: tiles
            objectName: "extensionCardCapabilities"
            width: parent.width + 8
            x: -4
            height: 132 + 12
            orientation: ListView.Horizontal
            spacing: 10
            leftMargin: 4
            rightMargin: 4
            topMargin: 6
            clip: true
            interactive: contentWidth > width
            boundsBehavior: Flickable.StopAtBounds
            model: card.capabilities
            delegate: CapabilityTile {
                required property var modelData
                capability: modelData
                onTapped: card.capabilityTapped(modelData.id)
            }
        }
        Row {
            topPadding: 6
            width: parent.width
            spacing: 8
            MaterialIcon {
                name: "touch_app"
                size: 18
                color: Theme.colorScheme.onSurfaceVariant
            }
            Text {
                width: parent.width - 26
                text: card.texts.select("automationWorkspaceLabel", "extCardHint")
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
    }
}
