import QtQuick
import Quonta.Core
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The details panel while the time line's selection is a landmark: its role, label, time, whether
// it is its event's preferred sync landmark and where it came from, with an editor, the preferred
// choice and a delete. English only. Shown only while the contextual selection is a landmark.
Rectangle {
    id: panel
    objectName: "landmarkInspector"

    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property bool shown: inspector.shown
    readonly property alias inspector: inspector

    visible: inspector.shown
    color: Theme.colorScheme.surface

    LandmarkInspectorPanelState {
        id: inspector
        scope: panel.scope
        dialogs: panel.dialogs
    }

    component PropertyRow: Row {
        id: row
        property string label
        property string value
        width: parent ? parent.width : 0
        spacing: 8
        bottomPadding: 8
        Text {
            width: 96
            text: row.label
            wrapMode: Text.Wrap
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.colorScheme.onSurfaceVariant
        }
        TextEdit {
            width: row.width - 104
            text: row.value
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: Typography.family
            font.pixelSize: 13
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
                    color: inspector.preferred ? Colors.withAlpha(Theme.colorScheme.tertiary, 0.3)
                                               : Colors.withAlpha(Theme.colorScheme.secondary, 0.25)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: inspector.preferred ? "star" : "place"
                        size: 17
                        color: inspector.preferred ? Theme.colorScheme.tertiary : Theme.colorScheme.onSurface
                    }
                }
                Column {
                    width: parent.width - 40 - (editButton.visible ? editButton.width + 10 : 0)
                    spacing: 2
                    Text {
                        objectName: "landmarkInspectorTitle"
                        width: parent.width
                        text: inspector.title
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: 14
                        font.weight: 600
                        color: Theme.colorScheme.onSurface
                    }
                    Text {
                        text: "Temporal Landmark"
                        font.family: Typography.family
                        font.pixelSize: 11
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
                QuontaTooltip {
                    id: editButton
                    objectName: "landmarkInspectorEdit"
                    visible: !inspector.editing
                    width: 28
                    height: 28
                    message: "Edit Landmark"
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "edit"
                        size: 18
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    TapHandler {
                        enabled: !inspector.busy
                        onTapped: inspector.edit()
                    }
                }
            }
            Item { width: 1; height: 20 }

            // Read-only view.
            Column {
                width: parent.width
                visible: !inspector.editing
                Repeater {
                    model: inspector.rows
                    delegate: PropertyRow {
                        required property inspectorRow modelData
                        label: modelData.label
                        value: modelData.value
                    }
                }
                Item { width: 1; height: 16 }
                Flow {
                    width: parent.width
                    spacing: 8
                    QuontaButton {
                        objectName: "landmarkInspectorPreferred"
                        enabled: !inspector.busy
                        variant: QuontaButton.Variant.Secondary
                        icon: inspector.preferred ? "star_border" : "star"
                        label: inspector.preferred ? "Clear preferred" : "Set preferred"
                        action: () => inspector.togglePreferred()
                    }
                    QuontaButton {
                        objectName: "landmarkInspectorDelete"
                        enabled: !inspector.busy
                        variant: QuontaButton.Variant.Destructive
                        icon: "delete_outline"
                        label: "Delete Landmark"
                        action: () => inspector.deleteLandmark()
                    }
                }
            }

            // Editor.
            Column {
                width: parent.width
                visible: inspector.editing
                InspectorField {
                    width: parent.width
                    enabled: !inspector.busy
                    label: "Role"
                    inputName: "landmarkInspectorRole"
                    maxLines: 1
                    value: inspector.roleText
                    onEdited: (text) => inspector.roleText = text
                }
                Item { width: 1; height: 10 }
                InspectorField {
                    width: parent.width
                    enabled: !inspector.busy
                    label: "Label (optional)"
                    inputName: "landmarkInspectorLabel"
                    maxLines: 1
                    value: inspector.labelText
                    onEdited: (text) => inspector.labelText = text
                }
                Item { width: 1; height: 10 }
                InspectorField {
                    width: parent.width
                    enabled: !inspector.busy
                    label: "Timestamp (seconds)"
                    inputName: "landmarkInspectorTimestamp"
                    maxLines: 1
                    value: inspector.timestampText
                    onEdited: (text) => inspector.timestampText = text
                }
                Item { width: 1; height: 14 }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuontaButton {
                        objectName: "landmarkInspectorCancel"
                        enabled: !inspector.busy
                        variant: QuontaButton.Variant.Text
                        label: "Cancel"
                        action: () => inspector.cancel()
                    }
                    QuontaButton {
                        objectName: "landmarkInspectorSave"
                        enabled: !inspector.busy
                        variant: QuontaButton.Variant.Primary
                        icon: inspector.busy ? "" : "check"
                        label: "Save"
                        action: () => inspector.save()
                    }
                }
            }
        }
    }
}
