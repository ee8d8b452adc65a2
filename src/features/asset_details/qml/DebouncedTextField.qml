import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A labelled field (the kit's InspectorField) that hands its text on once typing has paused for
// 500 ms. The pending text belongs to the asset it was typed for: when the field moves to another
// asset or goes away it is handed on at once, for that asset, never dropped and never given to
// the next one.
Column {
    id: field

    property string label
    property string value
    property string assetId
    property bool multiline: false
    property bool editable: true
    property int delay: 500
    property string fieldKey
    // Anything else the commit needs of the asset it was typed for (the filename's extension).
    property string context
    // (assetId, text, the value shown when typing began, the context then)
    signal committed(string assetId, string text, string shown, string context)

    property string pendingAssetId: ""
    property string pendingText: ""
    property string pendingShown: ""
    property string pendingContext: ""
    // The panel's accent, made legible on the theme: the focused field's border, caret and label.
    property color accent: Theme.colorScheme.primary
    readonly property Item input: box.input

    spacing: 4

    function flush() {
        pause.stop()
        if (field.pendingAssetId === "")
            return
        const id = field.pendingAssetId
        const text = field.pendingText
        const shown = field.pendingShown
        const context = field.pendingContext
        field.pendingAssetId = ""
        field.committed(id, text, shown, context)
    }
    function show(text) {
        box.refill(text)
    }
    function edited(text) {
        if (!field.editable)
            return
        if (field.pendingAssetId === "") {
            field.pendingAssetId = field.assetId
            field.pendingShown = field.value
            field.pendingContext = field.context
        }
        field.pendingText = text
        pause.restart()
    }
    // A save that failed or was refused: the stored value shows again.
    function revert(assetId) {
        if (assetId === field.assetId && field.pendingAssetId === "")
            field.show(field.value)
    }

    onAssetIdChanged: {
        field.flush()
        field.show(field.value)
    }
    Component.onDestruction: field.flush()

    Timer {
        id: pause
        interval: field.delay
        onTriggered: field.flush()
    }

    InspectorField {
        id: box
        width: field.width
        label: field.label
        value: field.value
        readOnly: !field.editable
        maxLines: field.multiline ? 0 : 1
        maxHeight: field.multiline ? 120 : 0
        accent: field.accent
        inputName: "field_" + field.fieldKey
        onEdited: (text) => field.edited(text)
    }
}
