pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Localization
import Quonta.Widgets
import Quonta.SettingsPages

// The 3D scene's own settings: its renderer family and one 220 px slider per field over the
// field's range, showing the stored value clamped into it. Every move is saved at once and the
// gallery follows live.
Column {
    id: fields

    property AppScope scope: null
    property string searchQuery
    readonly property var texts: Localization.current

    spacing: 4

    Gallery3DSceneFields {
        id: model
        scope: fields.scope
    }

    GridSettingRow {
        objectName: "gallery3dTypeRow"
        width: fields.width
        searchQuery: fields.searchQuery
        title: fields.texts.text("gallery3dType")
        description: fields.texts.text("gallery3dTypeDescription")
        trailing: QuontaSegmentedChoice {
            maxWidth: 220
            availableWidth: 220
            segments: [{ value: "spiral", label: fields.texts.text("gallery3dTypeSpiral") }]
            selected: [model.type]
            onSelectionChanged: (selection) => { if (selection.length > 0) model.setType(selection[0]) }
        }
    }

    Repeater {
        model: model.fields
        delegate: GridSettingRow {
            id: row
            required property var modelData
            objectName: "gallery3dSlider:" + modelData.title
            width: fields.width
            searchQuery: fields.searchQuery
            title: fields.texts.text(modelData.textKey)
            description: fields.texts.text(modelData.textKey + "Description")
            trailing: Slider {
                width: 220
                from: row.modelData.min
                to: row.modelData.max
                value: { model.revision; return model.value(row.modelData.title) }
                onMoved: model.setValue(row.modelData.title, value)
            }
        }
    }
}
