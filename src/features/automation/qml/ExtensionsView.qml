pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationWorkspace

// The extensions workspace's body: the state chips, then the installed packages as cards; while
// they load a spinner, after a failure its message with Retry, with none to show why; the
// selected package's inspector beside them.
Item {
    id: view

    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property alias state: workspace
    readonly property var texts: Localization.current

    ExtensionsWorkspaceState {
        id: workspace
        objectName: "extensionsWorkspaceState"
        scope: view.scope
        dialogs: view.dialogs
        localeName: Localization.localeName
    }

    Row {
        id: chips
        x: 18
        y: 52
        spacing: 8
        Repeater {
            model: ["filterAll", "enabled", "installedDisabled", "filterAttention"]
            Rectangle {
                id: chip
                required property string modelData
                required property int index
                readonly property bool chosen: workspace.filter === index
                objectName: "extensionFilter:" + modelData
                height: 30
                width: chipText.implicitWidth + 24
                radius: 15
                color: chosen ? Colors.withAlpha(Theme.colorScheme.primary, 0.2) : "transparent"
                border.width: 1
                border.color: chosen ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: view.texts.select("automationWorkspaceLabel", chip.modelData)
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: chip.chosen ? Theme.colorScheme.primary : Theme.colorScheme.onSurface
                }
                TapHandler { onTapped: workspace.filter = chip.index }
            }
        }
    }

    QuontaBusyIndicator {
        anchors.centerIn: parent
        width: 36
        height: 36
        running: workspace.loading
        visible: running
    }
    Column {
        anchors.centerIn: parent
        spacing: 12
        visible: !workspace.loading && (workspace.errorText !== "" || workspace.emptyText !== "")
        Text {
            objectName: "extensionsMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            text: workspace.errorText !== "" ? workspace.errorText : workspace.emptyText
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: Theme.colorScheme.onSurfaceVariant
        }
        QuontaButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: workspace.errorText !== ""
            variant: QuontaButton.Variant.Secondary
            label: view.texts.select("automationWorkspaceLabel", "retry")
            action: () => workspace.reload()
        }
    }

    GridView {
        id: grid
        objectName: "extensionCards"
        // Cards of 320 to 460 px, 16 px apart.
        readonly property int columns: Math.max(1, Math.floor((width - 16) / (320 + 16)))
        anchors.fill: parent
        anchors.topMargin: 96
        anchors.leftMargin: 18
        clip: true
        visible: !workspace.loading && workspace.errorText === ""
        model: workspace.cards
        cellWidth: Math.min(460 + 16, Math.floor((width - 16) / columns))
        cellHeight: 436 + 16
        boundsBehavior: Flickable.StopAtBounds
        // A tap between the cards clears the selection; one that goes through the inspector lying
        // over them does not.
        TapHandler {
            onTapped: point => {
                const over = inspector.mapFromItem(grid, point.position.x, point.position.y)
                if (!inspector.visible || !inspector.contains(over))
                    workspace.select("")
            }
        }
        delegate: Item {
            id: cell
            required property string identity
            required property string title
            required property string pluginId
            required property string subtitle
            required property string description
            required property string stateLabel
            required property bool enabled
            required property bool attention
            required property var capabilities
            required property string iconDataUri
            width: grid.cellWidth
            height: grid.cellHeight
            ExtensionCard {
                objectName: "extensionCard"
                width: parent.width - 16
                height: 436
                identity: cell.identity
                title: cell.title
                pluginId: cell.pluginId
                subtitle: cell.subtitle
                description: cell.description
                stateLabel: cell.stateLabel
                enabled: cell.enabled
                attention: cell.attention
                selected: workspace.inspector.shown && workspace.inspector.identity === cell.identity
                capabilities: cell.capabilities
                iconDataUri: cell.iconDataUri
                onMenuRequested: position => workspace.showMenu(cell.identity, position)
                onSelectRequested: workspace.select(cell.identity)
                onCapabilityTapped: id => workspace.selectCapability(id)
            }
        }
    }

    ExtensionInspector {
        id: inspector
        objectName: "extensionInspector"
        readonly property bool wide: view.width >= 1080
        visible: workspace.inspector.shown
        z: 2
        width: wide ? 380 : 340
        anchors.right: parent.right
        anchors.rightMargin: wide ? 16 : 8
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        extension: workspace.inspector
        onCloseRequested: workspace.select("")
        onActionRequested: what => workspace.perform(workspace.inspector.identity, what)
        onCapabilityChosen: id => workspace.selectCapability(id)
        onCopyRequested: text => workspace.copy(text)
    }
}
