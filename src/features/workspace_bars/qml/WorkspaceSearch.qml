pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The search field of the automations and extensions title bar: every edit goes out at once, and
// a value given from outside replaces the field's text (caret at the end) even while it has the
// focus. The clear button shows while the given value is not empty.
Rectangle {
    id: root

    property string hint
    property string value
    readonly property bool focused: field.activeFocus
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color outline: Theme.colorScheme.outlineVariant.a > 0 ? Theme.colorScheme.outlineVariant
                                                                             : Theme.colorScheme.onBackground

    // The field's new text, after every edit and after a clear.
    signal edited(string text)

    function follow() {
        if (field.text === value)
            return
        field.text = value
        field.cursorPosition = field.text.length
    }

    onValueChanged: follow()
    Component.onCompleted: follow()

    objectName: "workspace-search-" + hint
    height: 29
    radius: 6
    color: Colors.withAlpha(ink, focused || hover.hovered ? 0.075 : 0.038)
    border.width: 0.8
    border.color: focused ? Colors.withAlpha(Theme.colorScheme.primary, 0.5) : Colors.withAlpha(outline, 0.3)
    Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(120) } }
    Behavior on border.color { ColorAnimation { duration: QuontaMotion.durationOf(120) } }

    HoverHandler { id: hover }

    MaterialIcon {
        id: tune
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        name: "tune"
        size: 14
        color: Colors.withAlpha(root.ink, 0.56)
    }
    TextInput {
        id: field
        objectName: "workspaceSearchField"
        anchors.left: tune.right
        anchors.leftMargin: 7
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: clear.visible ? 0 : 8
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        font.family: Typography.family
        font.pixelSize: 12
        color: root.ink
        selectionColor: Colors.withAlpha(Theme.colorScheme.primary, 0.35)
        selectByMouse: true
        onTextEdited: root.edited(text)
        Text {
            anchors.fill: parent
            visible: field.text.length === 0
            text: root.hint
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 12
            color: Colors.withAlpha(root.ink, 0.38)
        }
    }
    QuontaTooltip {
        id: clear
        objectName: "workspaceSearchClear"
        visible: root.value.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        preferBelow: true
        message: Localization.current.text("workspaceSearchClear")
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: clearHover.hovered ? Colors.withAlpha(root.ink, 0.08) : "transparent"
            MaterialIcon {
                anchors.centerIn: parent
                name: "close"
                size: 14
                color: Colors.withAlpha(root.ink, 0.7)
            }
        }
        HoverHandler { id: clearHover }
        TapHandler {
            onTapped: {
                field.text = ""
                root.edited("")
            }
        }
    }
}
