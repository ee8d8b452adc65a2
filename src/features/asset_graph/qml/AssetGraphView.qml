import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetRelationships
import Quonta.AssetGraph

// The relationship graph of one asset over the center panel: the status line, the canvas and,
// for the selected box, the inspector (at most 0.3 of the window's height).
Item {
    id: view
    objectName: "assetGraphView"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    readonly property alias state: graphState
    readonly property var texts: Localization.current
    // The texts the state makes follow the window's language.
    readonly property string language: Localization.localeName
    onLanguageChanged: graphState.relabel()
    function text(key: string): string { return texts.select("relationshipGraph", key) }

    AssetGraphViewState {
        id: graphState
        scope: view.scope
        dialogs: view.dialogs
        assetId: view.assetId
    }

    // Without a repository: the notice and Retry.
    Column {
        anchors.centerIn: parent
        width: Math.min(420, view.width - 48)
        spacing: 12
        visible: !graphState.hasRepository
        Text {
            objectName: "graphNoRepository"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.text("graphNoRepositoryMessage")
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: Theme.colorScheme.onSurfaceVariant
        }
        RelationAction {
            anchors.horizontalCenter: parent.horizontalCenter
            label: view.text("graphRetry")
            action: () => graphState.retryRepository()
        }
    }

    // Before the first walk starts.
    Item {
        anchors.fill: parent
        visible: graphState.hasRepository && !graphState.started
        QuontaBusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: graphState.loading
            running: visible
        }
        Text {
            anchors.centerIn: parent
            width: Math.min(420, view.width - 48)
            visible: !graphState.loading
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.text("graphNoAssetMessage")
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: Theme.colorScheme.onSurfaceVariant
        }
    }

    Column {
        anchors.fill: parent
        visible: graphState.started
        GraphStatus {
            id: status
            width: parent.width
            state: graphState
        }
        Item {
            id: noRelations
            width: parent.width
            height: graphState.showNoRelations ? noRelationsText.implicitHeight + 8 : 0
            visible: graphState.showNoRelations
            Text {
                id: noRelationsText
                objectName: "graphNoRelations"
                x: 12
                width: parent.width - 24
                wrapMode: Text.Wrap
                text: view.text("graphNoRelationsMessage")
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        // One canvas per asset and repository: another starts with fresh slots and a new fit.
        GraphCanvas {
            id: canvas
            width: parent.width
            height: parent.height - status.height - noRelations.height - (inspector.visible ? inspector.height : 0)
            state: graphState
        }
        RelationshipInspector {
            id: inspector
            objectName: "relationshipInspector"
            visible: graphState.selectedAssetId !== ""
            width: parent.width
            height: Math.min(implicitHeight, (view.Window.window ? view.Window.window.height : view.height) * 0.3)
            title: graphState.inspectorTitle
            rows: graphState.inspectorRows
            busy: graphState.busy
            openAction: () => graphState.openSelected()
            exploreAction: () => graphState.exploreSelected()
            attachAction: direction => graphState.attach(direction)
            detachAction: id => graphState.detach(id)
            editRoleAction: id => graphState.editRole(id)
        }
    }
}
