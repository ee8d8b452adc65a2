import QtQuick
import Quonta.Core
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The details panel while the time line's selection is a clip: its range, the tags scoped to it
// and "Keep as Asset". English only. Shown only while the contextual selection is a clip.
Rectangle {
    id: panel
    objectName: "clipInspector"

    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property bool shown: inspector.shown
    readonly property alias inspector: inspector

    visible: inspector.shown
    color: Theme.colorScheme.surface

    TemporalSelectionInspectorPanelState {
        id: inspector
        scope: panel.scope
    }

    component PropertyRow: Row {
        id: row
        property string label
        property string value
        width: parent ? parent.width : 0
        spacing: 8
        bottomPadding: 8
        Text {
            width: 92
            text: row.label
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.colorScheme.onSurfaceVariant
        }
        TextEdit {
            width: row.width - 100
            text: row.value
            readOnly: true
            selectByMouse: true
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.colorScheme.onSurface
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        contentWidth: width
        contentHeight: body.height + 54 + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: body
            y: 54
            width: parent.width

            Row {
                width: parent.width
                spacing: 10
                Rectangle {
                    width: 30
                    height: 30
                    radius: 7
                    color: Colors.withAlpha(Theme.colorScheme.primary, 0.3)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "content_cut"
                        size: 17
                        color: Theme.colorScheme.primary
                    }
                }
                Column {
                    width: parent.width - 40
                    spacing: 2
                    Text {
                        text: "Temporal Selection"
                        font.family: Typography.family
                        font.pixelSize: 14
                        font.weight: 600
                        color: Theme.colorScheme.onSurface
                    }
                    Text {
                        objectName: "clipInspectorSubtitle"
                        text: inspector.subtitle
                        font.family: Typography.family
                        font.pixelSize: 11
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
            }
            Item { width: 1; height: 20 }

            ScopedTagsSection {
                objectName: "clipTags"
                width: parent.width
                scope: panel.scope
                dialogs: panel.dialogs
                assetId: inspector.assetId
                scopeKind: ScopedTagsSectionState.TemporalSelection
                scopeId: inspector.selectionId
                title: "Tags on this clip"
            }

            Column {
                width: parent.width
                spacing: 9
                bottomPadding: 18
                Text {
                    text: "Scope"
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Column {
                    width: parent.width
                    Repeater {
                        model: inspector.rows
                        delegate: PropertyRow {
                            required property inspectorRow modelData
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: keepButton.height
                Row {
                    anchors.right: parent.right
                    spacing: 6
                    QuontaBusyIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        running: inspector.busy
                        visible: inspector.busy
                    }
                    QuontaButton {
                        id: keepButton
                        objectName: "clipInspectorKeep"
                        enabled: !inspector.busy
                        variant: QuontaButton.Variant.Text
                        icon: inspector.busy ? "" : "movie_creation"
                        label: "Keep as Asset"
                        action: () => inspector.keepAsAsset()
                    }
                }
            }
        }
    }
}
