pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// The floating tag picker: header with the search and three toggles, the body as one list of
// rows (only rows in view exist), the key hints; the group column on its left when shown. A
// tap outside closes it unless it is pinned; Escape always does. answered(undefined) on close.
Popup {
    id: dialog

    property TagSelectorPopupState popup: null
    signal answered(var result)
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme

    // The popup's keys, wherever the focus is inside it (the search field or the list).
    function handleKey(event) {
        if (!popup)
            return
        switch (event.key) {
        case Qt.Key_Up:
        case Qt.Key_Left:
            popup.moveHighlight(-1)
            break
        case Qt.Key_Down:
        case Qt.Key_Right:
            popup.moveHighlight(1)
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            popup.submit(event.modifiers & Qt.ControlModifier)
            break
        default:
            return
        }
        event.accepted = true
    }

    function finish() {
        if (settled)
            return
        settled = true
        close()
        answered(undefined)
    }

    parent: Overlay.overlay
    x: popup ? popup.popupX : 0
    y: popup ? popup.popupY : 0
    width: popup && popup.sidebarFlag ? 460 : 340
    height: 520
    modal: true
    // Qt makes a popup's barrier only for a popup that dims; this one's is clear.
    dim: true
    focus: true
    padding: 0
    closePolicy: popup && popup.pinned ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: ModalBarrier { color: "transparent" }
    background: GlassModalContainer { blurSigma: 6; showAmbientGlow: true }
    onClosed: finish()
    onOpened: search.forceActiveFocus()

    Connections {
        target: dialog.popup
        function onCloseRequested() { dialog.finish() }
    }

    component IconToggle: Item {
        id: toggle
        property string icon
        property color tint: dialog.scheme.onSurfaceVariant
        property string tip
        property real size: 18
        property bool enabledToggle: true
        signal toggled()
        width: size + 8
        height: size + 8
        opacity: enabledToggle ? 1 : 0.4
        QuontaTooltip {
            anchors.fill: parent
            message: toggle.tip
            MaterialIcon { x: 4; y: 4; name: toggle.icon; size: toggle.size; color: toggle.tint }
        }
        TapHandler { enabled: toggle.enabledToggle; onTapped: toggle.toggled() }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        id: frame
        visible: dialog.popup !== null && !dialog.popup.loadingSettings

        Keys.onEscapePressed: dialog.finish()
        Keys.onPressed: (event) => dialog.handleKey(event)

        Row {
            anchors.fill: parent
            TagGroupSidebar {
                id: sidebar
                visible: dialog.popup !== null && dialog.popup.showSidebar
                width: visible ? 120 : 0
                height: parent.height
                rows: dialog.popup ? dialog.popup.sidebarRows : []
                title: dialog.texts.text("tagPopupGroups")
                onPicked: (groupId) => dialog.popup.selectGroup(groupId)
            }
            Column {
                id: main
                width: frame.width - sidebar.width
                height: parent.height

                // Header
                Item {
                    id: header
                    width: main.width
                    height: 46
                    Row {
                        anchors.fill: parent
                        anchors.topMargin: 12
                        anchors.bottomMargin: 12
                        anchors.rightMargin: 16
                        spacing: 6
                        IconToggle {
                            objectName: "tagPopupSidebarToggle"
                            icon: dialog.popup && dialog.popup.sidebarFlag ? "menu_open" : "menu"
                            tint: dialog.popup && dialog.popup.sidebarFlag ? dialog.scheme.primary : dialog.scheme.onSurfaceVariant
                            size: 14
                            tip: dialog.texts.text("tagPopupToggleSidebar")
                            enabledToggle: dialog.popup !== null && !dialog.popup.exclusive
                            onToggled: dialog.popup.toggleSidebar()
                        }
                        MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 16; color: dialog.scheme.onSurfaceVariant }
                        TextField {
                            id: search
                            objectName: "tagPopupSearch"
                            width: header.width - 16 - 22 - 16 - 26 - 26 - 6 * 5 - 8
                            height: 26
                            anchors.verticalCenter: parent.verticalCenter
                            placeholderText: dialog.texts.text("tagPopupSearchHint")
                            font.family: Typography.family
                            font.pixelSize: 14
                            color: dialog.scheme.onSurface
                            placeholderTextColor: Colors.withAlpha(dialog.scheme.onSurface, 0.45)
                            background: Item {}
                            rightPadding: 20
                            onTextEdited: dialog.popup.setSearchText(text)
                            // Before the field's own handling: Left and Right walk the list
                            // here too rather than the caret.
                            Keys.onPressed: (event) => dialog.handleKey(event)
                            Keys.onEscapePressed: dialog.finish()
                            Connections {
                                target: dialog.popup
                                function onChanged() {
                                    if (search.text !== dialog.popup.searchText)
                                        search.text = dialog.popup.searchText
                                }
                            }
                            MaterialIcon {
                                visible: search.text.length > 0
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                name: "close"
                                size: 14
                                color: Colors.withAlpha(dialog.scheme.onSurfaceVariant, 0.6)
                                TapHandler { onTapped: { search.text = ""; dialog.popup.setSearchText("") } }
                            }
                        }
                        IconToggle {
                            objectName: "tagPopupViewToggle"
                            icon: dialog.popup && dialog.popup.gridView ? "grid_view" : "view_list"
                            tip: dialog.texts.text("tagPopupToggleView")
                            onToggled: dialog.popup.toggleView()
                        }
                        IconToggle {
                            objectName: "tagPopupPinToggle"
                            icon: "push_pin"
                            tint: dialog.popup && dialog.popup.pinned ? dialog.scheme.primary : dialog.scheme.onSurfaceVariant
                            tip: dialog.popup && dialog.popup.pinned ? dialog.texts.text("tagPopupUnpin") : dialog.texts.text("tagPopupPin")
                            onToggled: dialog.popup.togglePin()
                        }
                    }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.2) }
                }

                // Body
                Item {
                    width: main.width
                    height: main.height - header.height - footer.height
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: dialog.popup !== null && dialog.popup.status === "loading"
                        running: visible
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: dialog.popup !== null && dialog.popup.status === "error"
                        text: dialog.texts.text("tagPopupError") + (dialog.popup ? dialog.popup.errorText : "")
                        color: dialog.scheme.error
                        font.family: Typography.family
                        font.pixelSize: 13
                    }
                    ListView {
                        id: list
                        objectName: "tagPopupList"
                        anchors.fill: parent
                        anchors.topMargin: 8
                        anchors.bottomMargin: 8
                        clip: true
                        visible: dialog.popup !== null && dialog.popup.status === "data"
                        model: dialog.popup ? dialog.popup.rows : null
                        boundsBehavior: Flickable.StopAtBounds
                        // Tab takes the keys to the list; the popup's bindings act there too,
                        // before the list's own walk of its rows.
                        activeFocusOnTab: true
                        keyNavigationEnabled: false
                        Keys.onPressed: (event) => dialog.handleKey(event)
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                        delegate: TagPopupRow {
                            width: list.width
                            listHeight: list.height
                            popup: dialog.popup
                            texts: dialog.texts
                        }
                    }
                }

                // Footer
                Rectangle {
                    id: footer
                    width: main.width
                    height: 30
                    color: Colors.withAlpha(dialog.scheme.surfaceContainerHighest, 0.3)
                    Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.2) }
                    Row {
                        anchors.centerIn: parent
                        spacing: 28
                        Repeater {
                            model: [["tagPopupKeyMove", "↑ ↓"], ["tagPopupKeySelect", "⏎"], ["tagPopupKeyClose", "ESC"]]
                            delegate: Row {
                                id: hint
                                required property var modelData
                                spacing: 4
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: dialog.texts.text(hint.modelData[0])
                                    font.family: Typography.family
                                    font.pixelSize: 10
                                    color: dialog.scheme.onSurfaceVariant
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: cap.implicitWidth + 8
                                    height: cap.implicitHeight + 4
                                    radius: 4
                                    color: dialog.scheme.surfaceContainerHigh
                                    Text {
                                        id: cap
                                        anchors.centerIn: parent
                                        text: hint.modelData[1]
                                        font.family: Typography.family
                                        font.pixelSize: 10
                                        font.bold: true
                                        color: dialog.scheme.onSurface
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
