import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Routing
import Quonta.Theme
import Quonta.Widgets
import Quonta.Icons
import Quonta.CommandPalette

// The command palette: a search field over the window's commands. Up and Down move the
// highlight (wrapping), Enter or a click runs it, Escape or a click beside it closes. Its texts
// are the same in every language.
Popup {
    id: palette

    // Where the commands come from: the window's scope and router, and its window.
    property AppScope scope: null
    property AppRouter router: null
    property Window hostWindow: null

    readonly property alias state: commands

    // Opens it afresh: no query, the first row, the list at the top.
    function show() {
        commands.reset()
        open()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 0

    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real areaHeight: parent ? parent.height : 0
    width: Math.max(0, Math.min(680, areaWidth - 48))
    height: Math.min(Math.max(0, Math.min(520, areaHeight - 96)), body.fixedHeight + results.implicitHeight)
    x: (areaWidth - width) / 2
    // Above the middle: a vertical alignment of -0.42 within the margins.
    y: 48 + Math.max(0, areaHeight - 96 - height) * (1 - 0.42) / 2

    Overlay.modal: ModalBarrier { color: Qt.rgba(0, 0, 0, 0.42) }

    onOpened: field.forceActiveFocus()

    CommandPaletteState {
        id: commands
        scope: palette.scope
        router: palette.router
        window: palette.hostWindow
        onCloseRequested: palette.close()
        onScrollRequested: (index) => list.scrollTo(index)
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: -6
            radius: 22
            color: Qt.rgba(0, 0, 0, 0.12)
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.alpha(Theme.colorScheme.surface, 0.98)
            border.width: 1
            border.color: Qt.alpha(Theme.colorScheme.outlineVariant, 0.54)
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        clip: true

        Column {
            id: body
            width: parent.width
            readonly property real fixedHeight: fieldBox.height + 1 + footer.height

            Item {
                id: fieldBox
                width: parent.width
                height: 14 + field.height + 12

                TextField {
                    id: field
                    objectName: "commandPaletteField"
                    x: 18
                    y: 14
                    width: parent.width - 36
                    height: 40
                    leftPadding: 38
                    rightPadding: escPill.width + 20
                    placeholderText: "Search commands\u2026"
                    placeholderTextColor: Theme.colorScheme.onSurfaceVariant
                    color: Theme.colorScheme.onSurface
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    text: commands.query
                    onTextEdited: commands.query = text
                    background: Rectangle {
                        radius: 11
                        color: Qt.alpha(Theme.colorScheme.surfaceContainerHighest, 0.52)
                        border.width: field.activeFocus ? 1 : 0
                        border.color: Qt.alpha(Theme.colorScheme.primary, 0.65)
                    }
                    // The palette's own keys; plain keys only, held keys repeat.
                    Keys.onPressed: (event) => {
                        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier | Qt.ShiftModifier))
                            return
                        switch (event.key) {
                        case Qt.Key_Down:
                            commands.moveSelection(1)
                            event.accepted = true
                            break
                        case Qt.Key_Up:
                            commands.moveSelection(-1)
                            event.accepted = true
                            break
                        case Qt.Key_Return:
                        case Qt.Key_Enter:
                            commands.executeSelected()
                            event.accepted = true
                            break
                        case Qt.Key_Escape:
                            palette.close()
                            event.accepted = true
                            break
                        }
                    }

                    QuontaIcon {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        size: 18
                        iconId: "ui:chevron_right"
                        color: Theme.colorScheme.primary
                    }
                    CommandShortcutPill {
                        id: escPill
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Esc"
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Qt.alpha(Theme.colorScheme.outlineVariant, 0.42)
            }

            Item {
                id: results
                width: parent.width
                readonly property real listHeight: commands.count * 58 + 16
                implicitHeight: commands.count > 0 ? listHeight : empty.implicitHeight
                height: Math.max(0, palette.height - body.fixedHeight)

                ListView {
                    id: list
                    objectName: "commandPaletteList"
                    anchors.fill: parent
                    visible: commands.count > 0
                    model: commands
                    topMargin: 8
                    bottomMargin: 8
                    leftMargin: 8
                    rightMargin: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    currentIndex: commands.selectedIndex
                    highlightFollowsCurrentItem: false

                    function scrollTo(index) {
                        const greatest = Math.max(0, contentHeight + topMargin + bottomMargin - height)
                        const offset = Math.max(0, Math.min(index * 58, greatest))
                        scroll.to = offset - topMargin
                        scroll.restart()
                    }
                    NumberAnimation {
                        id: scroll
                        target: list
                        property: "contentY"
                        duration: 90
                        easing.type: Easing.OutCubic
                    }

                    // The row reaches the list through its view: the popup's content is deferred,
                    // so the ids around it are out of a delegate's reach.
                    delegate: CommandRow {
                        id: commandRow
                        width: ListView.view ? ListView.view.width - 16 : 0
                        onHovered: commandRow.ListView.view.model.hover(commandRow.index)
                        onActivated: commandRow.ListView.view.model.executeAt(commandRow.index)
                    }
                }

                CommandEmptyState {
                    id: empty
                    anchors.fill: parent
                    visible: commands.count === 0
                    text: commands.emptyText
                }
            }

            Rectangle {
                id: footer
                width: parent.width
                height: footerText.implicitHeight + 18
                color: Qt.alpha(Theme.colorScheme.surfaceContainerHighest, 0.26)
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Qt.alpha(Theme.colorScheme.outlineVariant, 0.36)
                }
                Text {
                    id: footerText
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2191\u2193 Navigate   Enter Run   Esc Close"
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    font.letterSpacing: 0.15
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
        }
    }
}
