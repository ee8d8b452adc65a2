import QtQuick
import Quonta.Core
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The details panel while the time line's selection is an event: its timing, semantics and
// landmarks, and for a manual event an editor for its label and timing and a delete. English
// only. Shown only while the contextual selection is an event (`shown`).
Rectangle {
    id: panel
    objectName: "eventInspector"

    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property bool shown: inspector.shown
    readonly property alias inspector: inspector

    visible: inspector.shown
    color: Theme.colorScheme.surface

    EventInspectorPanelState {
        id: inspector
        scope: panel.scope
        dialogs: panel.dialogs
    }

    component Section: Column {
        id: section
        property string title
        width: parent ? parent.width : 0
        spacing: 9
        bottomPadding: 18
        Text {
            text: section.title
            font.family: Typography.family
            font.pixelSize: 12
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }
    }
    component PropertyRow: Row {
        id: row
        property string label
        property string value
        width: parent ? parent.width : 0
        spacing: 8
        bottomPadding: 7
        Text {
            width: 88
            text: row.label
            wrapMode: Text.Wrap
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.colorScheme.onSurfaceVariant
        }
        TextEdit {
            width: row.width - 96
            text: row.value
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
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
                        name: "timeline"
                        size: 17
                        color: Theme.colorScheme.primary
                    }
                }
                Column {
                    width: parent.width - 40 - (editButton.visible ? editButton.width + 10 : 0)
                    spacing: 2
                    Text {
                        objectName: "eventInspectorTitle"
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
                        text: inspector.subtitle
                        font.family: Typography.family
                        font.pixelSize: 11
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
                QuontaTooltip {
                    id: editButton
                    objectName: "eventInspectorEdit"
                    visible: inspector.manual && !inspector.editing
                    width: 28
                    height: 28
                    message: "Edit Event"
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
                ScopedTagsSection {
                    objectName: "eventTags"
                    width: parent.width
                    scope: panel.scope
                    dialogs: panel.dialogs
                    assetId: inspector.assetId
                    scopeKind: ScopedTagsSectionState.TemporalEvent
                    // Read only while an event shows.
                    scopeId: inspector.eventId
                    title: "Tags on this event"
                }
                Section {
                    title: "Timing"
                    Repeater {
                        model: inspector.timingRows
                        delegate: PropertyRow {
                            required property inspectorRow modelData
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                }
                Section {
                    title: "Semantics"
                    Repeater {
                        model: inspector.semanticsRows
                        delegate: PropertyRow {
                            required property inspectorRow modelData
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                }
                Section {
                    title: inspector.landmarksTitle
                    Text {
                        visible: inspector.landmarkRows.length === 0
                        text: "No landmarks"
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    Repeater {
                        model: inspector.landmarkRows
                        delegate: PropertyRow {
                            required property inspectorRow modelData
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: deleteButton.height
                    visible: inspector.manual
                    QuontaButton {
                        id: deleteButton
                        objectName: "eventInspectorDelete"
                        anchors.right: parent.right
                        enabled: !inspector.busy
                        variant: QuontaButton.Variant.Destructive
                        icon: "delete_outline"
                        label: "Delete Event"
                        action: () => inspector.deleteEvent()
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
                    label: "Label"
                    inputName: "eventInspectorLabel"
                    maxLines: 1
                    value: inspector.labelText
                    onEdited: (text) => inspector.labelText = text
                }
                Item { width: 1; height: 12 }
                InspectorField {
                    width: parent.width
                    visible: inspector.point
                    enabled: !inspector.busy
                    label: "Timestamp (seconds)"
                    inputName: "eventInspectorPoint"
                    maxLines: 1
                    value: inspector.pointText
                    onEdited: (text) => inspector.pointText = text
                }
                Row {
                    width: parent.width
                    visible: !inspector.point
                    spacing: 10
                    InspectorField {
                        width: (parent.width - 10) / 2
                        enabled: !inspector.busy
                        label: "Start (seconds)"
                        inputName: "eventInspectorStart"
                        maxLines: 1
                        value: inspector.startText
                        onEdited: (text) => inspector.startText = text
                    }
                    InspectorField {
                        width: (parent.width - 10) / 2
                        enabled: !inspector.busy
                        label: "End (seconds)"
                        inputName: "eventInspectorEnd"
                        maxLines: 1
                        value: inspector.endText
                        onEdited: (text) => inspector.endText = text
                    }
                }
                Item { width: 1; height: 14 }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuontaButton {
                        objectName: "eventInspectorCancel"
                        enabled: !inspector.busy
                        variant: QuontaButton.Variant.Text
                        label: "Cancel"
                        action: () => inspector.cancel()
                    }
                    QuontaButton {
                        objectName: "eventInspectorSave"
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
