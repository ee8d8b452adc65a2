import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// A labelled field that hands its text on once typing has paused for 500 ms. The pending text
// belongs to the asset it was typed for: when the field moves to another asset or goes away it
// is handed on at once, for that asset, never dropped and never given to the next one.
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
    property bool settingText: false
    readonly property Item input: field.multiline ? area : line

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
        field.settingText = true
        if (field.multiline)
            area.text = text
        else
            line.text = text
        field.settingText = false
    }
    function edited(text) {
        if (field.settingText || !field.editable)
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
    onValueChanged: {
        const current = field.multiline ? area.text : line.text
        if (field.pendingAssetId === "" && current !== field.value)
            field.show(field.value)
    }
    Component.onCompleted: field.show(field.value)
    Component.onDestruction: field.flush()

    Timer {
        id: pause
        interval: field.delay
        onTriggered: field.flush()
    }

    Text {
        text: field.label
        font.family: Typography.family
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.72)
    }
    Rectangle {
        width: field.width
        height: field.multiline ? Math.min(120, Math.max(34, area.implicitHeight + 4)) : 34
        radius: 5
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.02)
        border.width: field.input.activeFocus ? 0.8 : 0.7
        border.color: field.input.activeFocus ? Colors.withAlpha(Theme.colorScheme.primary, 0.45)
                                              : Colors.withAlpha(Theme.colorScheme.onSurface, 0.07)
        TextField {
            id: line
            objectName: field.multiline ? "" : "field_" + field.fieldKey
            visible: !field.multiline
            anchors.fill: parent
            readOnly: !field.editable
            selectByMouse: true
            font.family: Typography.family
            font.pixelSize: 13
            color: Theme.colorScheme.onSurface
            background: null
            leftPadding: 8
            rightPadding: 8
            onTextChanged: if (!field.multiline) field.edited(text)
        }
        ScrollView {
            visible: field.multiline
            anchors.fill: parent
            TextArea {
                id: area
                objectName: field.multiline ? "field_" + field.fieldKey : ""
                readOnly: !field.editable
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Typography.family
                font.pixelSize: 13
                color: Theme.colorScheme.onSurface
                background: null
                leftPadding: 8
                rightPadding: 8
                onTextChanged: if (field.multiline) field.edited(text)
                // Tab and Shift+Tab move on to the next or previous field, as in a line field;
                // a note has no use for a tab character.
                Keys.onTabPressed: (event) => area.moveFocus(event, true)
                Keys.onBacktabPressed: (event) => area.moveFocus(event, false)
                function moveFocus(event, forward) {
                    const next = area.nextItemInFocusChain(forward)
                    if (next && next !== area)
                        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    event.accepted = true
                }
            }
        }
    }
}
