import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets

// The details panel's compact outlined text field: a floating label, a faint fill that grows on
// hover and focus, a thin border in `accent` while focused, and an optional multi-line layout
// capped to `maxHeight`. It only presents and edits: every edit of the user's goes out through
// `edited` (never while read-only, never for a refill from `value`); its owner debounces,
// validates and commits. A new `value` replaces the text only when it differs from the previous
// value and from what the buffer holds, so an echo of a commit leaves the caret alone.
Item {
    id: field

    property string label
    property string value
    property bool readOnly: false
    // 0: no limit.
    property int maxLines: 0
    // 0: no cap.
    property real maxHeight: 0
    property color accent: Theme.colorScheme.primary
    // The text input's object name (tests and the desktop test find the field by it).
    property string inputName
    readonly property bool multiline: InspectorFieldRules.multiline(field.maxLines, field.maxHeight)
    readonly property Item input: field.multiline ? area : line
    readonly property string text: field.multiline ? area.text : line.text
    readonly property bool hovered: hover.hovered
    signal edited(string text)

    property string previousValue
    property bool refilling: false

    function refill(text) {
        field.refilling = true
        field.input.text = text
        field.refilling = false
    }
    function userEdited(text) {
        if (!field.refilling && !field.readOnly)
            field.edited(text)
    }
    // The field's own editing keys on Meta, which the text input knows only on Ctrl; and select
    // all and copy of a read-only field, which the text input leaves alone.
    function metaEdit(event) {
        const meta = (event.modifiers & Qt.MetaModifier) !== 0
        const readOnlyCtrl = field.readOnly && (event.modifiers & Qt.ControlModifier) !== 0
                             && (event.key === Qt.Key_A || event.key === Qt.Key_C)
        if (!meta && !readOnlyCtrl)
            return
        const input = field.input
        switch (event.key) {
        case Qt.Key_A: input.selectAll(); break
        case Qt.Key_C: input.copy(); break
        case Qt.Key_X: if (!field.readOnly) input.cut(); break
        case Qt.Key_V: if (!field.readOnly) input.paste(); break
        case Qt.Key_Z:
            if (!field.readOnly) {
                if (event.modifiers & Qt.ShiftModifier) input.redo()
                else input.undo()
            }
            break
        default: return
        }
        event.accepted = true
    }
    // A press of an arrow that the text input did not use (the caret at its edge) stops here.
    Keys.onPressed: (event) => {
        if (InspectorFieldRules.consumesArrow(event.key, event.isAutoRepeat))
            event.accepted = true
    }

    onValueChanged: {
        const next = InspectorFieldRules.synced(field.previousValue, field.value, field.input.text)
        field.previousValue = field.value
        if (next !== field.input.text)
            field.refill(next)
    }
    onMultilineChanged: field.refill(field.value)
    Component.onCompleted: {
        field.previousValue = field.value
        field.refill(field.value)
    }

    readonly property real fieldHeight: {
        if (!field.multiline)
            return 40
        const lineHeight = 12.5 * 1.42
        const lines = Math.max(1, Math.ceil((area.contentHeight || lineHeight) / lineHeight))
        const shown = field.maxLines > 0 ? Math.min(lines, field.maxLines) : lines
        const natural = shown * lineHeight + 26
        return field.maxHeight > 0 ? Math.min(field.maxHeight, natural) : natural
    }
    implicitHeight: fieldHeight
    implicitWidth: 200

    HoverHandler {
        id: hover
        cursorShape: field.readOnly ? Qt.ArrowCursor : Qt.IBeamCursor
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Colors.withAlpha(Theme.colorScheme.onSurface, field.input.activeFocus ? 0.06 : hover.hovered ? 0.045 : 0.025)
        border.width: field.input.activeFocus ? 1 : 0.7
        border.color: field.input.activeFocus ? field.accent : Colors.withAlpha(Theme.colorScheme.onSurface, hover.hovered ? 0.14 : 0.08)
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    Text {
        x: 10
        y: 5
        width: parent.width - 20
        elide: Text.ElideRight
        text: field.label
        font.family: Typography.family
        font.pixelSize: 11
        font.weight: Font.Medium
        color: field.input.activeFocus ? field.accent : Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.72)
    }

    TextField {
        id: line
        objectName: field.multiline ? "" : field.inputName
        visible: !field.multiline
        anchors.fill: parent
        topPadding: 18
        bottomPadding: 4
        leftPadding: 10
        rightPadding: 10
        readOnly: field.readOnly
        cursorVisible: !field.readOnly && activeFocus
        selectByMouse: true
        font.family: Typography.family
        font.pixelSize: 13
        color: Theme.colorScheme.onSurface
        opacity: field.readOnly ? 0.62 : 1
        selectionColor: Colors.withAlpha(field.accent, 0.35)
        background: null
        onTextChanged: if (!field.multiline) field.userEdited(text)
        Keys.onPressed: (event) => field.metaEdit(event)
        InspectorFieldKeyClaim { target: line }
    }

    ScrollView {
        id: scroller
        visible: field.multiline
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.bottomMargin: 4
        TextArea {
            id: area
            objectName: field.multiline ? field.inputName : ""
            topPadding: 2
            bottomPadding: 2
            leftPadding: 10
            rightPadding: 10
            readOnly: field.readOnly
            cursorVisible: !field.readOnly && activeFocus
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.colorScheme.onSurface
            opacity: field.readOnly ? 0.62 : 1
            selectionColor: Colors.withAlpha(field.accent, 0.35)
            background: null
            onTextChanged: if (field.multiline) field.userEdited(text)
            Keys.onPressed: (event) => field.metaEdit(event)
            InspectorFieldKeyClaim { target: area }
            // Tab and Shift+Tab move on to the next or previous field, as in a line field.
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
