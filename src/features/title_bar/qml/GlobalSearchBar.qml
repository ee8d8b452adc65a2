pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.TitleBar

// The library search field of the title bar: the scope button, the text field and, while it
// has text, the clear button. What is typed becomes the window's search text 300 ms after the
// last edit; the field follows that text when it changes elsewhere (see GlobalSearchBarState).
Item {
    id: root
    objectName: "globalSearchBar"

    property AppScope scope: null
    // The width the bar is offered; negative: unbounded.
    property real offeredWidth: -1

    readonly property alias searchState: searchState
    readonly property alias field: field
    readonly property alias scopeMenuOpen: scopeMenu.visible
    readonly property bool focused: field.activeFocus
    readonly property bool hovered: hover.hovered
    readonly property var texts: Localization.current
    readonly property color onSurface: Theme.colorScheme.onSurface
    readonly property color primary: Theme.colorScheme.primary

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    // The menu is opened and closed from the scope button only; a tap outside it closes it.
    function toggleScopeMenu() {
        if (scopeMenu.visible)
            scopeMenu.close()
        else
            scopeMenu.open()
    }

    width: searchState.widthFor(offeredWidth)
    height: 29

    GlobalSearchBarState {
        id: searchState
        scope: root.scope
        focused: field.activeFocus
        fieldShown: root.visible
        onTextReplaced: {
            field.text = searchState.text
            field.cursorPosition = field.length
        }
    }

    Connections {
        target: searchState.focusNode
        function onFocusRequested() { field.forceActiveFocus(Qt.ShortcutFocusReason) }
    }
    Component.onCompleted: {
        if (searchState.focusNode)
            searchState.focusNode.attach(field)
    }
    Component.onDestruction: {
        if (searchState.focusNode)
            searchState.focusNode.detach(field)
    }

    HoverHandler { id: hover }

    BoxShadow {
        // Drawn while the field is idle and shown by its opacity: blurring it in the frame that
        // takes the focus held up the first keystroke for several milliseconds.
        opacity: root.focused ? 1 : 0
        color: root.tint(root.primary, 0.07)
        blur: 10
        spread: -6
        offsetY: 3
        radius: 6
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.tint(root.onSurface, root.focused || root.hovered ? 0.075 : 0.038)
        border.width: 0.8
        border.color: {
            if (root.focused)
                return root.tint(root.primary, 0.5)
            if (root.hovered)
                return root.tint(root.onSurface, 0.15)
            const base = Theme.colorScheme.outlineVariant.a > 0 ? Theme.colorScheme.outlineVariant : Theme.colorScheme.onBackground
            return root.tint(base, 0.24)
        }
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }

    Row {
        anchors.fill: parent
        Item { width: 4; height: 1 }
        QuontaTooltip {
            id: scopeButton
            objectName: "searchScopeButton"
            // The hover bubble would lie over the open menu's corner.
            message: scopeMenu.visible ? "" : root.texts.text("globalSearchScopes")
            preferBelow: true
            width: 22
            height: root.height
            MaterialIcon {
                anchors.centerIn: parent
                name: "tune"
                size: 14
                color: root.tint(root.onSurface, root.focused || root.hovered ? 0.68 : 0.54)
            }
            TapHandler { onTapped: root.toggleScopeMenu() }
        }
        Item { width: 2; height: 1 }
        TextField {
            id: field
            objectName: "globalSearchField"
            width: root.width - 28 - (clearButton.visible ? clearButton.width : 0)
            height: root.height
            background: null
            padding: 0
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            font.family: Typography.family
            font.pixelSize: 12
            color: root.tint(root.onSurface, 0.88)
            selectionColor: root.tint(root.primary, 0.35)
            placeholderText: root.texts.text("globalSearchHint")
            placeholderTextColor: root.tint(root.onSurface, 0.38)
            onTextEdited: searchState.edit(text)
        }
        QuontaTooltip {
            id: clearButton
            objectName: "searchClearButton"
            visible: field.text.length > 0
            message: root.texts.text("globalSearchClear")
            preferBelow: true
            width: 25
            height: root.height
            MaterialIcon {
                anchors.centerIn: parent
                name: "close"
                size: 13
                color: root.tint(root.onSurface, 0.62)
            }
            TapHandler {
                onTapped: {
                    field.text = ""
                    searchState.clear()
                }
            }
        }
    }

    SearchScopeDropdownOverlay {
        id: scopeMenu
        scope: root.scope
        y: root.height + 6
    }
}
