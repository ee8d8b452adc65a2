import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme

// An outlined text field with its label above; several lines when `lines` is above 1. Every
// edit the user makes reports `edited(text)` (a text set from outside does not).
Column {
    id: input

    property string label
    property string hint
    property int lines: 1
    property bool active: true
    readonly property alias text: area.text
    readonly property alias selectionStart: area.selectionStart
    readonly property alias selectionEnd: area.selectionEnd
    readonly property alias cursorPosition: area.cursorPosition
    signal edited(string text)

    // A text set from here is no edit.
    property bool settingText: false
    function setText(value) {
        if (area.text === value)
            return
        settingText = true
        area.text = value
        settingText = false
    }
    function placeCursor(position) {
        area.forceActiveFocus()
        area.cursorPosition = position
    }
    function takeFocus() { area.forceActiveFocus() }

    width: parent ? parent.width : 0
    spacing: 6

    Text {
        visible: input.label !== ""
        text: input.label
        color: Theme.current.secondaryTextColor
        font.family: Typography.family
        font.pixelSize: 11
        font.weight: Font.Medium
    }
    Rectangle {
        width: input.width
        height: input.lines > 1 ? Math.max(40, input.lines * 18 + 16) : 38
        radius: 8
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.03)
        border.width: 1
        border.color: area.activeFocus ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.onSurface, 0.18)
        opacity: input.active ? 1 : 0.55
        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            contentHeight: area.implicitHeight
            interactive: input.lines > 1
            TextArea.flickable: TextArea {
                id: area
                objectName: "batchInputArea"
                enabled: input.active
                wrapMode: input.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
                placeholderText: input.hint
                placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.4)
                color: Theme.colorScheme.onSurface
                font.family: Typography.family
                font.pixelSize: 13
                topPadding: input.lines > 1 ? 8 : 10
                leftPadding: 10
                rightPadding: 10
                selectByMouse: true
                background: null
                // A one-line field takes no new line: Return does nothing in it.
                Keys.onReturnPressed: event => { event.accepted = input.lines === 1 }
                Keys.onEnterPressed: event => { event.accepted = input.lines === 1 }
                onTextChanged: if (!input.settingText) input.edited(text)
            }
        }
    }
}
