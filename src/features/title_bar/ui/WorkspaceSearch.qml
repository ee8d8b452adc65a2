import QtQuick
import QtQuick.Controls.Basic
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The search field of the automations and extensions title bars: every edit is reported at
// once, without a pause and without scopes; a value given from outside replaces the field's
// text, focused or not. The parent sets its width.
Item {
    id: root
    objectName: "workspace-search-" + hint

    property string hint
    property string value
    // Called with the new text on every edit.
    property var changeAction: null

    readonly property alias field: field
    readonly property bool focused: field.activeFocus
    readonly property bool hovered: hover.hovered
    readonly property color onSurface: Theme.colorScheme.onSurface

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function report(text) {
        const action = root.changeAction
        if (action)
            action(text)
    }

    height: 29
    onValueChanged: {
        if (field.text !== value) {
            field.text = value
            field.cursorPosition = field.length
        }
    }
    Component.onCompleted: field.text = value

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.tint(root.onSurface, root.focused || root.hovered ? 0.075 : 0.038)
        border.width: 0.8
        border.color: {
            if (root.focused)
                return root.tint(Theme.colorScheme.primary, 0.5)
            const base = Theme.colorScheme.outlineVariant.a > 0 ? Theme.colorScheme.outlineVariant : Theme.colorScheme.onBackground
            return root.tint(base, 0.3)
        }
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }

    Row {
        anchors.fill: parent
        Item { width: 8; height: 1 }
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "tune"
            size: 14
            color: root.tint(root.onSurface, 0.56)
        }
        Item { width: 7; height: 1 }
        TextField {
            id: field
            width: root.width - 8 - 14 - 7 - clearSlot.width
            height: root.height
            background: null
            padding: 0
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font.family: Typography.family
            font.pixelSize: 12
            color: root.onSurface
            placeholderText: root.hint
            placeholderTextColor: root.tint(root.onSurface, 0.38)
            onTextEdited: root.report(text)
        }
        Item {
            id: clearSlot
            width: root.value.length > 0 ? 28 : 8
            height: root.height
            QuontaTooltip {
                anchors.centerIn: parent
                visible: root.value.length > 0
                message: Localization.current.text("workspaceSearchDelete")
                width: 24
                height: 24
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 14
                    color: root.tint(root.onSurface, 0.62)
                }
                TapHandler {
                    onTapped: {
                        field.text = ""
                        root.report("")
                    }
                }
            }
        }
    }
}
